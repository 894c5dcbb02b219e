// Micro-benchmarks of the operations that the chaser runs on every clock edge: numeric_std "+"
// and "=" on the counter's 28 elements, rising_edge, and the kernel's cost per simulation cycle
// on a small model whose clock toggles one signal for a given number of half periods.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>

#include "abi/rt_abi.h"
#include "program.h"

extern "C" {
// The standard packages name these library records as their parents; the model defines them.
const rtin_library std__RTI = {{RTIK_LIBRARY, 0, 0, 0}, "std"};
const rtin_library ieee__RTI = {{RTIK_LIBRARY, 1, 0, 0}, "ieee"};
}

namespace {

// ============================================================================================
// The standard packages' operations, on operands shaped like the counter's.
// ============================================================================================

constexpr uint32_t counter_width = 28;
const rt_bounds counter_bounds = {counter_width - 1, 0, RT_DIR_DOWNTO, counter_width};

// The low bits of value as an unsigned of the counter's width, most significant element first.
void set_unsigned(uint8_t (&digits)[counter_width], uint32_t value) {
    for (uint32_t i = 0; i < counter_width; ++i)
        digits[counter_width - 1 - i] = ((value >> i) & 1u) != 0 ? STD_1 : STD_0;
}

// count_int + 1 as the counter's register computes it: the sum on the secondary stack, copied
// back into the operand, then the stack released. The operand counts up, so the carry chains
// have the lengths that the counter sees.
void numeric_std_add(benchmark::State &state) {
    uint8_t count[counter_width];
    set_unsigned(count, 0);
    const rt_array operand = {count, &counter_bounds};
    for (auto _ : state) {
        const uint64_t mark = __rt_stack2_mark();
        rt_array sum;
        ieee__numeric_std__OPPlO3(&sum, &operand, 1);
        __rt_memcpy(count, sum.base, counter_width);
        __rt_stack2_release(mark);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(numeric_std_add);

// count_int = all ones, the register's wrap test: two valid 28-element operands that differ.
void numeric_std_equal(benchmark::State &state) {
    uint8_t count[counter_width];
    uint8_t all_ones[counter_width];
    set_unsigned(count, 0x0abcdef);
    set_unsigned(all_ones, (1u << counter_width) - 1);
    const rt_array left = {count, &counter_bounds};
    const rt_array right = {all_ones, &counter_bounds};
    for (auto _ : state) {
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(ieee__numeric_std__OPEqO1(&left, &right));
    }
}
BENCHMARK(numeric_std_equal);

// rising_edge on a clock signal's record, alternating rising and falling edges as a clock does.
void rising_edge(benchmark::State &state) {
    rt_signal clk{};
    clk.event = 1;
    uint8_t value = STD_0;
    for (auto _ : state) {
        clk.last_value.e8 = value;
        value = value == STD_0 ? STD_1 : STD_0;
        benchmark::DoNotOptimize(clk);
        benchmark::DoNotOptimize(ieee__std_logic_1164__rising_edge(value, &clk));
    }
}
BENCHMARK(rising_edge);

// ============================================================================================
// A toggle model run by the whole program: a clock process drives clk, inverting it every
// 10 fs for a given number of half periods, then ends; a sensitized reader counts its rising
// edges and, when asked, copies clk to q, which adds one delta cycle to every time step.
// ============================================================================================

struct ToggleRecord {
    const rti_common *arch;  // architecture reference
    void *parent;            // none: this is the top
    rt_signal *clk;          // signal clk
    uint8_t clk_value;       // its current value
    rt_signal *q;            // signal q
    uint8_t q_value;         // its current value
    uint8_t clock_driver;    // frame of the clock process: its driver byte of clk
    uint32_t toggles_left;   // half periods still to run
    uint8_t reader_driver;   // frame of the reader: its driver byte of q
    uint32_t rising_edges;   // rising edges of clk seen
};

const rtin_library work_rti = {{RTIK_LIBRARY, 1, 0, 0}, "work"};
const rti_common *const no_children[] = {nullptr};
const rtin_block_filename entity_rti = {{RTIK_ENTITY, 1, 0, 0}, "toggle", 0, RTI_LINECOL(1, 8),
                                        &work_rti.common, 0, no_children, "toggle"};
extern const rtin_block_filename arch_rti;

const rti_common *std_logic() { return &ieee__std_logic_1164__std_logic__RTI.common; }

const rtin_object clk_rti = {{RTIK_SIGNAL, 1, 0, 0}, "clk", offsetof(ToggleRecord, clk),
                             std_logic(), RTI_LINECOL(3, 10)};
const rtin_object q_rti = {{RTIK_SIGNAL, 1, 0, 0}, "q", offsetof(ToggleRecord, q), std_logic(),
                           RTI_LINECOL(3, 15)};
const rtin_block clock_rti = {{RTIK_PROCESS, 2, 0, 0}, "clock",
                              offsetof(ToggleRecord, clock_driver), RTI_LINECOL(5, 3),
                              &arch_rti.common, 0, no_children};
const rtin_block reader_rti = {{RTIK_PROCESS, 2, 0, 0}, "reader",
                               offsetof(ToggleRecord, reader_driver), RTI_LINECOL(12, 3),
                               &arch_rti.common, 0, no_children};
const rti_common *const arch_children[] = {&clk_rti.common, &q_rti.common, &clock_rti.common,
                                           &reader_rti.common, nullptr};
const rtin_block_filename arch_rti = {{RTIK_ARCHITECTURE, 1, 0, 0}, "arch_toggle", 0,
                                      RTI_LINECOL(2, 14), &entity_rti.common, 4, arch_children,
                                      "toggle"};

constexpr rt_time half_period = 10;

// What the next elaboration builds: the entry point of a model is a plain function.
uint32_t g_toggles = 0;
bool g_copy = false;
ToggleRecord *g_record = nullptr;

ToggleRecord &record_of(void *instance) { return *static_cast<ToggleRecord *>(instance); }

void clock_body(void *instance) {
    ToggleRecord &r = record_of(instance);
    if (r.toggles_left == 0) {
        __rt_process_wait_exit();
        return;
    }
    --r.toggles_left;
    r.clock_driver = r.clock_driver == STD_0 ? STD_1 : STD_0;
    __rt_signal_direct_assign(r.clk);
    __rt_process_wait_timeout(half_period, "toggle", 8);
}

void reader_body(void *instance) {
    ToggleRecord &r = record_of(instance);
    if (ieee__std_logic_1164__rising_edge(r.clk_value, r.clk))
        ++r.rising_edges;
    if (g_copy && r.reader_driver != r.clk_value) {
        r.reader_driver = r.clk_value;
        __rt_signal_direct_assign(r.q);
    }
}

rt_signal *create_signal(ToggleRecord &r, const rtin_object &rti, uint8_t &value) {
    __rt_signal_name_rti(&rti.common, &arch_rti.common, &r);
    value = STD_0;
    return __rt_create_signal_e8(&value, ieee__std_logic_1164__resolved_RESOLV, nullptr);
}

void elaborate_toggle() {
    static const rti_common *slots[1];
    auto *r = static_cast<ToggleRecord *>(__rt_malloc0(sizeof(ToggleRecord)));
    g_record = r;
    slots[0] = nullptr;
    __rt_rti_add_top(1, slots, &arch_rti.common, r);
    __rt_init_top_generics();
    r->arch = &arch_rti.common;
    r->clk = create_signal(*r, clk_rti, r->clk_value);
    r->q = create_signal(*r, q_rti, r->q_value);

    __rt_process_register(r, clock_body, &clock_rti.common, &r->clock_driver);
    r->clock_driver = r->clk_value;
    r->toggles_left = g_toggles;
    __rt_signal_add_direct_driver(r->clk, &r->clock_driver);

    __rt_sensitized_process_register(r, reader_body, &reader_rti.common, &r->reader_driver);
    r->reader_driver = r->q_value;
    __rt_signal_add_direct_driver(r->q, &r->reader_driver);
    __rt_process_add_sensitivity(r->clk);
}

// One iteration elaborates the model and runs it to its end. A time step is one simulation
// cycle, two with the copy; the "cycle" counter is the wall time of one simulation cycle.
void kernel_toggle(benchmark::State &state) {
    g_toggles = static_cast<uint32_t>(state.range(0));
    g_copy = state.range(1) != 0;
    const char *const argv[] = {"toggle"};
    const rt::ModelEntry model{elaborate_toggle, "93iT-"};
    for (auto _ : state) {
        if (rt::program_main(1, argv, model) != 0) {
            state.SkipWithError("the toggle model's run failed");
            break;
        }
        if (g_record->rising_edges != g_toggles / 2) {
            state.SkipWithError("the reader missed rising edges of clk");
            break;
        }
    }
    const double cycles = static_cast<double>(g_toggles) * (g_copy ? 2 : 1);
    state.counters["cycle"] = benchmark::Counter(
        cycles, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(kernel_toggle)
    ->ArgNames({"toggles", "copy"})
    ->Args({1000, 0})
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
