// The kernel: elaboration tables and the simulation cycle.
#include "kernel.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "diagnostics.h"
#include "interrupts.h"
#include "rti_walk.h"
#include "runtime_context.h"
#include "sim_services.h"

namespace rt {

Kernel *Kernel::s_current = nullptr;
Signal **Kernel::s_assigned_end = nullptr;

Kernel::Kernel(const RunOptions &options)
    : m_options(options), m_stop_time(options.stop_time.value_or(RT_TIME_HIGH)),
      m_checks(options.checks), m_context(std::make_unique<RuntimeContext>()),
      m_delta_limit(options.stop_delta == 0 ? 0 : options.stop_delta - 1) {
    assert(s_current == nullptr);
    s_current = this;
    m_context->begin_run();
    m_zero_wait_signal.head.value_ptr = &m_zero_wait_value;
    m_zero_wait_signal.driver = &m_zero_wait_signal.head.driving_value.e8;
}

Kernel::~Kernel() {
    m_context->end_run();
    s_current = nullptr;
    s_assigned_end = nullptr;
}

// ============================================================================================
// Elaboration
// ============================================================================================

void Kernel::add_top(uint32_t slot_count, const rti_common **slots, const rti_common *arch,
                     void *instance) {
    m_package_slot_count = slot_count;
    m_package_slots = slots;
    m_package_count = 0;
    m_top_arch = arch;
    m_top_instance = instance;
}

void Kernel::add_package(const rti_common *package) {
    // The slot array is the model's, of the size given with it.
    if (m_package_count >= m_package_slot_count)
        fatal_package_beyond_slots(reinterpret_cast<const rtin_library *>(package)->name,
                                   m_package_slot_count);
    m_package_slots[m_package_count++] = package;
}

void Kernel::init_top_generics() {
    // The top entity of this program declares no generics, so every override names an unknown
    // one; the first is reported.
    if (!m_options.generics.empty())
        fatal_unknown_generic(m_options.generics.front().name);
}

void Kernel::name_next_signals(const rti_common *sig_rti, const rti_common *, void *instance) {
    m_naming_rti = reinterpret_cast<const rtin_object *>(sig_rti);
    m_naming_instance = instance;
    m_naming_element = 0;
    m_naming_activity = (sig_rti->mode & RTI_HAS_ACTIVE) != 0;
}

void Kernel::merge_port(rt_signal *sig, const rti_common *port_rti) {
    if (m_options.activity == Activity::min && (port_rti->mode & RTI_HAS_ACTIVE) != 0)
        sig->has_active = 1;
}

rt_signal *Kernel::create_signal_e8(void *value_ptr, rt_resolver_e8 resolver,
                                    void *resolver_instance) {
    if (m_elaborated)
        fatal_created_after_elaboration("signal");
    // Records are allocated in blocks, which keeps the ones the cycle visits together close
    // in memory; a record never moves, since its address is the model's handle.
    constexpr std::size_t block_size = 64;
    if (m_signals.size() % block_size == 0)
        m_signal_blocks.push_back(std::make_unique<Signal[]>(block_size));
    Signal *s = &m_signal_blocks.back()[m_signals.size() % block_size];
    const uint8_t initial = *static_cast<uint8_t *>(value_ptr);
    s->head.driving_value.raw = 0;
    s->head.driving_value.e8 = initial;
    s->head.last_value.raw = 0;
    s->head.last_value.e8 = initial;
    s->head.last_event = INT64_MIN;
    s->head.last_active = INT64_MIN;
    s->head.value_ptr = value_ptr;
    s->head.event = 0;
    s->head.active = 0;
    s->head.has_active = m_options.activity == Activity::all ||
                         (m_options.activity == Activity::min && m_naming_activity);
    s->id = static_cast<uint32_t>(m_signals.size());
    s->resolver = resolver;
    s->resolver_instance = resolver_instance;
    s->rti = m_naming_rti;
    s->instance = m_naming_instance;
    s->element = m_naming_element++;
    m_signals.push_back(s);
    return &s->head;
}

void Kernel::init_signal_e8(rt_signal *sig, uint8_t value) {
    sig->driving_value.e8 = value;
    sig->last_value.e8 = value;
}

void Kernel::register_process(void *instance, rt_process_body body, const rti_common *rti,
                              void *frame, bool sensitized) {
    if (m_elaborated)
        fatal_created_after_elaboration("process");
    auto p = std::make_unique<Process>();
    p->body = body;
    p->instance = instance;
    p->rti = reinterpret_cast<const rtin_block *>(rti);
    p->frame = frame;
    p->id = static_cast<uint32_t>(m_processes.size());
    p->sensitized = sensitized;
    m_last_registered = p.get();
    m_processes.push_back(std::move(p));
}

void Kernel::add_sensitivity(rt_signal *sig) {
    // Only a sensitized process is resumed by events: one with timed waits would then start a
    // second wait while the first is pending.
    if (m_last_registered == nullptr)
        fatal_sensitivity_without_process();
    if (!m_last_registered->sensitized)
        fatal_sensitivity_of_waiting_process(process_path(*m_last_registered));
    Signal *s = to_signal(sig);
    if (std::find(s->sensitive.begin(), s->sensitive.end(), m_last_registered) == s->sensitive.end())
        s->sensitive.push_back(m_last_registered);
}

void Kernel::add_direct_driver(rt_signal *sig, const void *driver) {
    Signal *s = to_signal(sig);
    for (const Driver &d : s->drivers)
        if (d.owner == m_last_registered)
            return;
    auto *byte = static_cast<const uint8_t *>(driver);
    s->drivers.push_back(Driver{byte, m_last_registered, *byte});
}

void Kernel::end_elaboration() {
    m_elaborated = true;
    std::size_t most_drivers = 1;
    std::size_t reader_count = 0;
    for (Signal *s : m_signals) {
        if (s->drivers.size() <= 1)
            s->resolver = nullptr;
        else if (s->resolver == nullptr)
            fatal_several_sources(signal_path(*s));
        if (s->drivers.empty())
            s->driver = &s->head.driving_value.e8;
        else if (s->resolver == nullptr)
            s->driver = s->drivers[0].byte;
        else
            s->driver = &s->value();
        most_drivers = std::max(most_drivers, s->drivers.size());
        reader_count += s->sensitive.size();
    }
    // The readers of all signals in one array, each signal's in registration order and ended
    // by a null entry.
    m_readers.reserve(reader_count + m_signals.size());
    for (Signal *s : m_signals) {
        const std::size_t first = m_readers.size();
        m_readers.insert(m_readers.end(), s->sensitive.begin(), s->sensitive.end());
        m_readers.push_back(nullptr);
        s->readers.first = m_readers.data() + first;
    }
    // Every list holds each signal or process at most once, so with this capacity the
    // simulation cycle never allocates.
    const std::size_t signal_count = m_signals.size() + 1;  // with m_zero_wait_signal
    // Two lists of every signal, one entry that the limit leaves between them, and one that a
    // report writes behind the second list.
    m_assigned_storage = std::make_unique<Signal *[]>(2 * signal_count + 2);
    m_assigned = m_assigned_storage.get();
    m_assigned_limit = m_assigned + signal_count + 1;
    s_assigned_end = m_assigned;
    m_wave_changes.reserve(m_signals.size());
    // The update phase writes a reader behind the run queue before it tests whether to take it
    // in, so the queue has room for one more than every process.
    m_run_queue.reserve(m_processes.size() + 1);
    m_timed_waits.reserve(m_processes.size());
    m_resolve_scratch.resize(most_drivers);
}

std::string Kernel::signal_path(const Signal &s) const {
    return rt::signal_path(TopInfo{m_top_arch, m_top_instance}, s);
}

std::string Kernel::process_path(const Process &p) const {
    return rt::process_path(TopInfo{m_top_arch, m_top_instance}, p);
}

// ============================================================================================
// Waveforms
// ============================================================================================

void Kernel::add_wave_writer(std::unique_ptr<WaveWriter> writer) {
    m_wave_outputs.push_back(WaveOutput{std::move(writer), false});
}

void Kernel::start_waves(const HierScope &top) {
    for (WaveOutput &output : m_wave_outputs)
        output.writer->start(top, static_cast<uint32_t>(m_signals.size()));
    m_wave_step = m_wave_outputs.empty() ? 0 : 1;
}

inline void Kernel::record_waves() {
    if (m_wave_changes.empty())
        return;
    // A writer that failed is given nothing more; the others record the step all the same.
    bool failed = false;
    for (WaveOutput &output : m_wave_outputs) {
        if (output.failed)
            continue;
        try {
            output.writer->record(m_now, {m_wave_changes.begin(), m_wave_changes.size()});
        } catch (FatalError &) {
            output.failed = true;
            failed = true;
        }
    }
    m_wave_changes.clear();
    // A new stamp unlists every signal at once; when it wraps, the stamps start again at 1.
    if (++m_wave_step == 0) {
        for (Signal *s : m_signals)
            s->wave_step = 0;
        m_wave_step = 1;
    }
    if (failed)
        throw FatalError{};
}

void Kernel::finish() {
    if (m_finished)
        return;
    m_finished = true;
    bool failed = false;
    try {
        record_waves();
    } catch (FatalError &) {
        failed = true;
    }
    // Every file is completed and closed, even when another one failed.
    for (WaveOutput &output : m_wave_outputs) {
        try {
            output.writer->finish(m_now);
        } catch (FatalError &) {
            failed = true;
        }
    }
    if (failed)
        throw FatalError{};
}

// ============================================================================================
// The simulation cycle
//
// initialize() runs once; then run() repeats cycles of four steps:
//   update_signals()      each assigned signal takes its drivers' value; a change is an event,
//                         which resumes the signal's readers;
//   resume_timed_waits()  every process whose timed wait ends now is resumed;
//   run_processes()       every resumed process runs once, in the order of resumption;
//   clear_activity()      the event and active flags of the signals updated in this cycle are
//                         cleared, since every process that could read them has run.
// Between cycles: a signal assigned makes the next cycle a delta cycle at the same time; a wait
// of zero assigns the kernel's own m_zero_wait_signal, which has no driver and no reader, so this
// one test also finds the waits that end in the next delta. Otherwise the waveform writers
// record the time step just ended and time advances to the earliest timed wait (or to the
// largest time, for one last cycle in which nothing resumes, when none is left). A cycle that
// starts a time step has no signal to update and no flag to clear: only its waits resume.
// The stop tests run before each cycle. Interrupts are read before each time step and when the
// delta limit ends one, so a run always stops between two cycles, and a time step whose deltas
// never end is bounded by --stop-delta (counted down in m_deltas_left).
//
// Invariants:
//   1. A signal is in the assigned list [m_assigned, s_assigned_end) if and only if its
//      unassigned flag is clear; a report writes its signal at s_assigned_end in any case and
//      moves the end by that flag. The update phase takes the list whole as the cycle's update
//      list [updated, updated_end), with m_assigned moved to its end, so the processes append
//      behind it. When time advances nothing is assigned, and both lists start again at the
//      array's start; in a long run of deltas an assigned list that ends beyond
//      m_assigned_limit is first moved there, which leaves room for a whole list behind it.
//   2. A process is in the run queue [begin of m_run_queue, run_end) if and only if its
//      unqueued flag is clear; the queue is empty between cycles. A reader is written at
//      run_end in any case and moves it by that flag. A process that waits for a time is never
//      a reader (invariant 4), so resuming its wait appends it without a test.
//   3. Between cycles no signal has its event or active flag set; within a delta cycle only the
//      signals of its update list, which is never empty, have them, and clearing visits only
//      them.
//   4. A process is in m_timed_waits if and only if its waiting flag is set; only processes
//      that are not sensitized wait. Between cycles a wait that ends at m_now is pending if and
//      only if m_zero_waits is set, and then m_zero_wait_signal is assigned.
//   5. A signal is in m_wave_changes if and only if its wave_step equals m_wave_step, which is
//      0 (nothing listed, ever) without waveforms and changes at every recorded time step.
//   6. No list grows beyond the capacity reserved by end_elaboration(): nothing allocates.
// ============================================================================================

uint8_t Kernel::resolve(const Signal &s) const {
    const std::size_t n = s.drivers.size();
    uint8_t *scratch = m_resolve_scratch.data();
    for (std::size_t i = 0; i < n; ++i)
        scratch[i] = *s.drivers[i].byte;
    return s.resolver(s.resolver_instance, scratch, static_cast<uint32_t>(n));
}

void Kernel::initialize() {
    m_now = 0;
    m_deltas_left = m_delta_limit;
    for (Signal *sp : m_signals) {
        Signal &s = *sp;
        const std::size_t n = s.drivers.size();
        if (n == 0)
            continue;
        uint8_t v;
        if (n == 1) {
            v = s.drivers[0].initial;
        } else {
            for (std::size_t i = 0; i < n; ++i)
                m_resolve_scratch[i] = s.drivers[i].initial;
            v = s.resolver(s.resolver_instance, m_resolve_scratch.data(), static_cast<uint32_t>(n));
        }
        s.head.driving_value.e8 = v;
        if (s.value() != v) {
            s.value() = v;
            note_wave_change(s);
        }
    }
    for (auto &p : m_processes)
        run_one(p.get());
    m_running = &m_no_process;
}

// Updates the assigned list [begin, end), which is not empty, and appends the readers resumed
// by its events to the run queue at run_end.
template <bool recording>
inline void Kernel::update_signals(Signal **begin, Signal **end, rt_time now, Process **&run_end) {
    Process **queue_end = run_end;
    Signal **it = begin;
    do {
        Signal *s = *it;
        s->unassigned = true;
        uint8_t v = *s->driver;
        s->head.driving_value.e8 = v;
        s->head.last_active = now;
        uint8_t &current = s->value();
        if (v == current) {
            if (s->resolver == nullptr) [[likely]] {
                s->head.active = 1;
                continue;
            }
            v = resolve(*s);
            s->head.driving_value.e8 = v;
            if (v == current) {
                s->head.active = 1;
                continue;
            }
        }
        s->head.last_value.e8 = current;
        current = v;
        // event and active are adjacent bytes: the two stores merge into one.
        s->head.event = 1;
        s->head.active = 1;
        s->head.last_event = now;
        // Each reader is written behind the queue, which takes it in only if it is not queued
        // yet: no branch per reader (the queue has room for one more than every process).
        for (Process *p : s->readers) {
            *queue_end = p;
            queue_end += p->unqueued;
            p->unqueued = false;
        }
        if constexpr (recording)
            note_wave_change(*s);
    } while (++it != end);
    run_end = queue_end;
}

// Resumes every process whose timed wait ends now; the earliest one does. A process that waits
// for a time is never a reader, so none of them is in the run queue already; one that passed
// its final wait while waiting runs a body that does nothing.
inline void Kernel::resume_timed_waits(rt_time now, Process **&run_end) {
    do {
        Process *p = m_timed_waits.pop();
        p->waiting = false;
        p->unqueued = false;
        *run_end++ = p;
    } while (m_timed_waits.next_time() == now);
}

void Kernel::run_one(Process *p) {
    m_running = p;
    p->body(p->instance);
    if (m_checks && p->sensitized && !m_context->stack2.empty())
        fatal_non_empty_stack2();
}

// m_running is left at the last process: only process bodies read it, and run_cycles() resets
// it when the run ends. A process run cannot resume another in the same cycle, so the run
// queue is stable here.
template <bool checks>
inline void Kernel::run_processes(Process **begin, Process **end) {
    for (Process **it = begin; it != end; ++it) {
        Process *p = *it;
        p->unqueued = true;
        m_running = p;
        p->body(p->instance);
        if constexpr (checks) {
            if (p->sensitized && !m_context->stack2.empty())
                fatal_non_empty_stack2();
        }
    }
}

// The list [begin, end) is not empty.
inline void Kernel::clear_activity(Signal **begin, Signal **end) {
    Signal **it = begin;
    do {
        // event and active are adjacent bytes: the two stores merge into one.
        (*it)->head.event = 0;
        (*it)->head.active = 0;
    } while (++it != end);
}

template <bool checks, bool recording>
RunEnd Kernel::run_cycles() {
    // Across the process calls only the run queue's range and the update list live.
    for (;;) {
        Process **run_end = m_run_queue.begin();
        Signal **const update_end = s_assigned_end;
        if (update_end != m_assigned) {
            // A delta cycle.
            if (m_deltas_left == 0)
                return end_of_cycles(interrupt_requested() ? RunEnd::interrupted
                                                           : RunEnd::stop_delta);
            --m_deltas_left;
            if (update_end > m_assigned_limit) [[unlikely]]
                move_assigned_to_start();
            // The processes of this cycle assign behind the update list (invariant 1).
            Signal **const updated = m_assigned;
            Signal **const updated_end = s_assigned_end;
            m_assigned = updated_end;
            update_signals<recording>(updated, updated_end, m_now, run_end);
            if (m_zero_waits) {
                m_zero_waits = false;
                resume_timed_waits(m_now, run_end);
            }
            run_processes<checks>(m_run_queue.begin(), run_end);
            clear_activity(updated, updated_end);
        } else {
            // A time step: nothing is assigned, so no signal is updated.
            if (interrupt_requested())
                return end_of_cycles(RunEnd::interrupted);  // finish() records the step reached
            if constexpr (recording)
                record_waves();
            // Without a stop time no next time can lie beyond it.
            const rt_time next = m_timed_waits.next_time();
            if (next == TimedWaitQueue::no_wait) [[unlikely]] {
                if (m_now == RT_TIME_HIGH)
                    return end_of_cycles(RunEnd::finished);
                // One last cycle at the largest time, in which nothing resumes.
                if (RT_TIME_HIGH > m_stop_time) {
                    m_now = m_stop_time;
                    return end_of_cycles(RunEnd::stop_time);
                }
                m_now = RT_TIME_HIGH;
                m_deltas_left = m_delta_limit;
                continue;
            }
            if (next > m_stop_time) {
                m_now = m_stop_time;
                return end_of_cycles(RunEnd::stop_time);
            }
            m_now = next;
            m_deltas_left = m_delta_limit;
            m_assigned = s_assigned_end = m_assigned_storage.get();
            resume_timed_waits(next, run_end);
            run_processes<checks>(m_run_queue.begin(), run_end);
        }
    }
}

void Kernel::move_assigned_to_start() {
    Signal **const start = m_assigned_storage.get();
    const std::size_t n = static_cast<std::size_t>(s_assigned_end - m_assigned);
    std::memmove(start, m_assigned, n * sizeof *start);
    m_assigned = start;
    s_assigned_end = start + n;
}

RunEnd Kernel::end_of_cycles(RunEnd end) {
    m_running = &m_no_process;
    return end;
}

RunEnd Kernel::run() {
    initialize();
    if (m_checks)
        return recording() ? run_cycles<true, true>() : run_cycles<true, false>();
    return recording() ? run_cycles<false, true>() : run_cycles<false, false>();
}

// ============================================================================================
// Operations of the running process
// ============================================================================================

void Kernel::wait_zero_or_refuse(Process &p, rt_time delay, const char *file, int32_t line) {
    if (p.sensitized || p.waiting || delay < 0)
        refuse_wait(p, delay, file, line);
    p.waiting = true;
    m_timed_waits.push(m_now, &p);
    m_zero_waits = true;
    assign(&m_zero_wait_signal.head);
}

void Kernel::refuse_wait(const Process &p, rt_time delay, const char *file, int32_t line) {
    if (p.sensitized)
        fatal_wait_in_sensitized_process();
    if (delay < 0)
        fatal_negative_timeout(file, line);
    fatal_timed_wait_while_waiting(process_path(p), file, line);
}

void Kernel::wait_exit() {
    if (m_running->sensitized)
        fatal_wait_in_sensitized_process();
    // The process never runs again; a timed wait that it started before still ends, and then
    // resumes nothing.
    m_running->body = [](void *) {};
}

void Kernel::bound_check_failed(const char *file, int32_t line) {
    const std::string path =
        m_running != &m_no_process ? process_path(*m_running) : std::string(":");
    fatal_bound_check(file, line, path);
}

// ============================================================================================
// Services for the standard packages
// ============================================================================================

rt_time current_time() { return Kernel::exists() ? Kernel::current().now() : 0; }

bool ieee_asserts_enabled() {
    if (!Kernel::exists())
        return true;
    switch (Kernel::current().options().ieee_asserts) {
    case IeeeAsserts::enable:
        return true;
    case IeeeAsserts::disable:
        return false;
    case IeeeAsserts::disable_at_0:
        return Kernel::current().now() != 0;
    }
    return true;
}

}  // namespace rt
