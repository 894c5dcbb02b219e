// The simulation kernel: one object holding all runtime state — the signal and process tables
// built during the elaboration, the queues of the simulation cycle, the current time — and the
// cycle itself. The C-linkage operations of the ABI forward to the kernel that is current.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "abi/rt_abi.h"
#include "command_line.h"
#include "fixed_queue.h"
#include "hierarchy.h"
#include "process_record.h"
#include "signal_record.h"
#include "timed_wait_queue.h"
#include "wave/wave_writer.h"

namespace rt {

// How a run ended, for the exit status and the closing message.
enum class RunEnd : uint8_t { finished, stop_time, stop_delta, interrupted };

struct RuntimeContext;

class Kernel {
public:
    explicit Kernel(const RunOptions &options);
    ~Kernel();
    Kernel(const Kernel &) = delete;
    Kernel &operator=(const Kernel &) = delete;

    // The kernel that the ABI operations act on (at most one at a time).
    static Kernel &current() { return *s_current; }
    static bool exists() { return s_current != nullptr; }

    // ---- Elaboration: the model builds its tables through these. -------------------------
    void add_top(uint32_t slot_count, const rti_common **slots, const rti_common *arch,
                 void *instance);
    void add_package(const rti_common *package);
    void init_top_generics();
    void name_next_signals(const rti_common *sig_rti, const rti_common *ctxt, void *instance);
    void merge_port(rt_signal *sig, const rti_common *port_rti);
    rt_signal *create_signal_e8(void *value_ptr, rt_resolver_e8 resolver, void *resolver_instance);
    void init_signal_e8(rt_signal *sig, uint8_t value);
    void register_process(void *instance, rt_process_body body, const rti_common *rti,
                          void *frame, bool sensitized);
    void add_sensitivity(rt_signal *sig);
    void add_direct_driver(rt_signal *sig, const void *driver);
    // The sources check that closes the elaboration (fatal for an unresolved signal with two
    // or more sources), then the queues are sized so that the cycle never allocates.
    void end_elaboration();

    // ---- Simulation. ------------------------------------------------------------------------
    // Hands the hierarchy to every waveform writer (the module start step).
    void add_wave_writer(std::unique_ptr<WaveWriter> writer);
    void start_waves(const HierScope &top);
    // Initialization phase, then simulation cycles until a stop test, an interrupt or the end of
    // time. Prints nothing: the caller reports how the run ended once the files are complete.
    RunEnd run();
    // Finish steps: records what the current time step has changed so far and closes every
    // waveform file. Safe to call after a fatal error in the middle of a cycle.
    void finish();

    // ---- Operations of the running process. -------------------------------------------------
    // Every report of the model comes here, so it reaches the assigned list without loading
    // the kernel: the list's end is a static member (one kernel runs at a time). The signal is
    // written behind the list, which takes it in only if it is not listed yet: no branch (the
    // array has room for one entry behind the longest list).
    static void assign(rt_signal *sig) {
        Signal *s = to_signal(sig);
        *s_assigned_end = s;
        s_assigned_end += s->unassigned;
        s->unassigned = false;
    }
    // Inline into the ABI's shim, with every refusal out of line, so that the accepted wait
    // costs a few tests and a push.
    void wait_timeout(rt_time delay, const char *file, int32_t line) {
        Process *p = m_running;
        // Outside a process m_running is m_no_process, which counts as sensitized. Each process
        // waits at most once at a time, which also bounds the queue of timed waits.
        uint16_t sensitized_or_waiting;
        static_assert(offsetof(Process, waiting) == offsetof(Process, sensitized) + 1);
        std::memcpy(&sensitized_or_waiting, &p->sensitized, sizeof sensitized_or_waiting);
        if (sensitized_or_waiting != 0 || delay <= 0) [[unlikely]] {
            wait_zero_or_refuse(*p, delay, file, line);
            return;
        }
        rt_time end;
        if (__builtin_add_overflow(m_now, delay, &end)) [[unlikely]]
            return;  // would end beyond the largest time: the wait never ends
        p->waiting = true;
        m_timed_waits.push(end, p);
    }
    void wait_exit();
    [[noreturn]] void bound_check_failed(const char *file, int32_t line);

    // ---- Queries. -----------------------------------------------------------------------------
    rt_time now() const { return m_now; }
    uint32_t delta() const { return m_delta_limit - m_deltas_left; }
    const RunOptions &options() const { return m_options; }
    std::span<Signal *const> signals() const { return m_signals; }
    std::span<const std::unique_ptr<Process>> processes() const { return m_processes; }
    const rti_common *top_architecture() const { return m_top_arch; }
    void *top_instance() const { return m_top_instance; }
    std::span<const rti_common *const> packages() const {
        return {m_package_slots, m_package_count};
    }
    // The path of a signal for messages: ":top:inst:name" or ":top:inst:name(i)" for vectors.
    std::string signal_path(const Signal &s) const;
    std::string process_path(const Process &p) const;

private:
    void initialize();
    // The cycles, with the two options that add work to them fixed at compile time, so that
    // the cycle of a run without --checks and without waveforms never tests for them.
    // Kept out of line, so that the kernel object is reached through a register and not as
    // a frame of the caller that the optimizer spills into.
    template <bool checks, bool recording>
    [[gnu::noinline]] RunEnd run_cycles();
    RunEnd end_of_cycles(RunEnd end);
    // The phases of the cycle are inlined into run_cycles(); across the process calls only the
    // run queue's range and the update list are live.
    template <bool recording>
    [[gnu::always_inline]] inline void update_signals(Signal **begin, Signal **end, rt_time now,
                                                      Process **&run_end);
    [[gnu::always_inline]] inline void resume_timed_waits(rt_time now, Process **&run_end);
    template <bool checks>
    [[gnu::always_inline]] inline void run_processes(Process **begin, Process **end);
    [[gnu::always_inline]] inline void clear_activity(Signal **begin, Signal **end);
    // Moves the assigned list to the start of its array (see invariant 1).
    [[gnu::noinline, gnu::cold]] void move_assigned_to_start();
    void run_one(Process *p);
    // Inlined into the cycle, which calls it at every time step of a recording run.
    [[gnu::always_inline]] inline void record_waves();
    // Waveform writers started: the cycle lists the signals that change.
    bool recording() const { return m_wave_step != 0; }
    // Lists a signal whose value changed for the waveform writers, once per time step: a
    // signal is listed if and only if its stamp equals the step's. Without waveforms the
    // step's stamp stays 0, every signal's stamp too, and nothing is listed.
    void note_wave_change(Signal &s) {
        if (s.wave_step != m_wave_step) {
            s.wave_step = m_wave_step;
            m_wave_changes.push(s.id);
        }
    }
    // The driving value of a resolved signal from its drivers' bytes (out of the update loop).
    [[gnu::noinline]] uint8_t resolve(const Signal &s) const;
    // The rest of wait_timeout(): a wait of zero, which ends in the next delta cycle, and the
    // refusals (a negative delay, a wait of a sensitized process or one while another is
    // pending).
    [[gnu::noinline]] void wait_zero_or_refuse(Process &p, rt_time delay, const char *file,
                                               int32_t line);
    [[noreturn, gnu::noinline, gnu::cold]] void refuse_wait(const Process &p, rt_time delay,
                                                            const char *file, int32_t line);

    static Kernel *s_current;                        // the kernel the ABI operations act on
    static Signal **s_assigned_end;                  // end of the current kernel's assigned list

    RunOptions m_options;                            // decoded command line
    rt_time m_stop_time;                             // --stop-time, or the largest time
    bool m_checks;                                   // --checks: verify stack2 after processes
    std::unique_ptr<RuntimeContext> m_context;       // the run's stack, resolution, records
    std::vector<std::unique_ptr<Signal[]>> m_signal_blocks;  // storage of the signal records
    std::vector<Signal *> m_signals;                 // every scalar signal, in creation order
    std::vector<Process *> m_readers;                // every signal's readers, one after another
    std::vector<std::unique_ptr<Process>> m_processes;  // every process, in registration order

    // Elaboration context.
    const rti_common *m_top_arch = nullptr;          // the registered top architecture
    void *m_top_instance = nullptr;                  // its instance record
    const rti_common **m_package_slots = nullptr;    // the model's package-slot array
    uint32_t m_package_slot_count = 0;               // size of that array, as given
    uint32_t m_package_count = 0;                    // packages registered so far
    const rtin_object *m_naming_rti = nullptr;       // the last __rt_signal_name_rti record
    void *m_naming_instance = nullptr;               // and its instance record
    uint32_t m_naming_element = 0;                   // creations since that call
    bool m_naming_activity = false;                  // the record asks for activity
    Process *m_last_registered = nullptr;            // owner of the next drivers/sensitivities
    bool m_elaborated = false;                       // end_elaboration() done: tables are fixed

    // Simulation cycle.
    rt_time m_now = 0;                               // current time
    // The delta cycles since time advanced, counted down: a time step may have m_delta_limit
    // of them (one fewer than --stop-delta), and the cycle tests one counter.
    uint32_t m_delta_limit = 0;                      // deltas a time step may have
    uint32_t m_deltas_left = 0;                      // deltas the current time step may still have
    Process m_no_process{.sensitized = true};        // stands for "no process": it may not wait
    Process *m_running = &m_no_process;              // the process whose body runs (or ran last)
    // The assigned list is a window [m_assigned, s_assigned_end) that slides along one array:
    // the update phase takes it whole, the processes append behind it, and the window of the
    // next cycle starts where this one ended (see the cycle's invariants).
    std::unique_ptr<Signal *[]> m_assigned_storage;  // room for two lists of every signal
    Signal **m_assigned = nullptr;                   // first signal assigned since the last update
    Signal **m_assigned_limit = nullptr;             // an update list ending beyond it moves back
                                                     // to the start, to leave a list's room
    FixedQueue<Process *> m_run_queue;               // storage of the run queue, one per process
    TimedWaitQueue m_timed_waits;                    // pending timed waits
    bool m_zero_waits = false;                       // a wait that ends at m_now is pending
    // Assigned when a wait of zero starts, so that an assigned list that is not empty is the
    // one test for a delta cycle. It has no driver, reader or name: its update changes nothing.
    uint8_t m_zero_wait_value = 0;                   // its current value
    Signal m_zero_wait_signal{};
    mutable std::vector<uint8_t> m_resolve_scratch;  // driver values of a resolved signal

    // Waveforms.
    struct WaveOutput {
        std::unique_ptr<WaveWriter> writer;          // one requested file
        bool failed;                                 // its record() threw: it records no more
    };
    std::vector<WaveOutput> m_wave_outputs;          // every requested file
    FixedQueue<uint32_t> m_wave_changes;             // ids of signals changed in this time step
    uint32_t m_wave_step = 0;                        // stamp of this time step; 0: not recording
    bool m_finished = false;                         // finish steps done
};

}  // namespace rt
