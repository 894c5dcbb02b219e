// The counter's bench: its type information, instance record, stimulus process and elaboration,
// built through the same operations as the real testbench; the counter itself is the real one.
#include "counter_testbench.h"

#include <cstddef>
#include <gtest/gtest.h>

#include "instance_records.h"
#include "instantiation.h"
#include "kernel.h"
#include "model_signals.h"
#include "model_units.h"

namespace unit_tb {

namespace {

static_assert(model::vector_length == width);

struct CounterTestbenchRecord {
    struct Stimulus {
        StimulusState state;  // resumption state
        uint8_t clk;          // drivers of the four inputs
        uint8_t reset;
        uint8_t ce;
        uint8_t raz;
    };

    rt_instance_header header;        // architecture reference; no parent
    model::ScalarSignal clk;             // the counter's inputs
    model::ScalarSignal reset;
    model::ScalarSignal ce;
    model::ScalarSignal raz;
    rt_signal *count[width];             // bound to the port count, element 27 first
    uint8_t count_value[width];          // current values of count
    rt_instance_slot compteur_base0;  // the counter instance
    Stimulus stimuli;                    // frame of the stimulus process
};

const char source_file[] = "compteur_tb";
const rtin_block_filename entity_rti = {
    {RTIK_ENTITY, 1, 0, 0}, "compteur_tb", 0, RTI_LINECOL(1, 8), &work__RTI.common, 0, no_children,
    source_file};

extern const rtin_block_filename arch_rti;

const rtin_object clk_rti = scalar("clk", offsetof(CounterTestbenchRecord, clk.handle), 10);
const rtin_object reset_rti = scalar("reset", offsetof(CounterTestbenchRecord, reset.handle), 15);
const rtin_object ce_rti = scalar("ce", offsetof(CounterTestbenchRecord, ce.handle), 22);
const rtin_object raz_rti = scalar("raz", offsetof(CounterTestbenchRecord, raz.handle), 26);
const rtin_object count_rti = {{RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, "count",
                               offsetof(CounterTestbenchRecord, count), &count_subtype.common,
                               RTI_LINECOL(5, 10)};
const rtin_instance instance_rti = {
    {RTIK_INSTANCE, 1, 0, 0}, "compteur_base0", RTI_LINECOL(8, 3),
    offsetof(CounterTestbenchRecord, compteur_base0), &arch_rti.common,
    &work__compteur_base__RTI.common};
const rtin_block stimuli_rti = {{RTIK_PROCESS, 2, 0, 0}, "stimuli",
                                offsetof(CounterTestbenchRecord, stimuli), RTI_LINECOL(12, 3),
                                &arch_rti.common, 0, no_children};

const rti_common *const arch_children[] = {
    &clk_rti.common,   &reset_rti.common,    &ce_rti.common,      &raz_rti.common,
    &count_rti.common, &instance_rti.common, &stimuli_rti.common, nullptr};

const rtin_block_filename arch_rti = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, "arch_compteur_tb", 0, RTI_LINECOL(3, 14), &entity_rti.common, 7,
    arch_children, source_file};

// What the stimulus process of the run in progress reads and fills.
const std::vector<CounterRow> *g_rows = nullptr;
std::vector<CounterView> *g_views = nullptr;

model::CounterRecord &counter_of(const CounterTestbenchRecord &b) {
    return *static_cast<model::CounterRecord *>(b.compteur_base0.child);
}

CounterView observe(const CounterTestbenchRecord &b, int32_t row) {
    const model::CounterRecord &c = counter_of(b);
    const rt::Kernel &kernel = rt::Kernel::current();
    return {row,
            kernel.now(),
            kernel.delta(),
            text_of(c.count_int_value),
            text_of(b.count_value),
            active_mask(c.count_int),
            event_mask(c.count_int),
            active_mask(b.count),
            event_mask(b.count)};
}

// A register loaded with n. Counting there edge by edge could take 2^28 edges, so the stimulus
// writes what an update of count_int to n would leave: its value bytes, P0's driver bytes and
// the driving values. It runs at a step time in delta 0, when no update is pending and no other
// process runs. No event is raised: P1 and count keep their values until count_int next changes.
void load(model::CounterRecord &c, uint32_t n) {
    const std::string text = number(n);
    for (uint32_t k = 0; k < width; ++k) {
        const uint8_t v = std_logic_code(text[k]);
        c.count_int_value[k] = v;
        c.p0.drivers[k] = v;
        c.count_int[k]->driving_value.e8 = v;
    }
}

void drive(model::ScalarSignal &signal, uint8_t &driver, char value) {
    if (value != 0)
        model::assign(signal.handle, &driver, std_logic_code(value));
}

void apply(CounterTestbenchRecord &b, const CounterRow &row) {
    if (row.load)
        load(counter_of(b), *row.load);
    drive(b.clk, b.stimuli.clk, row.clk);
    drive(b.reset, b.stimuli.reset, row.reset);
    drive(b.ce, b.stimuli.ce, row.ce);
    drive(b.raz, b.stimuli.raz, row.raz);
}

void stimuli_body(void *instance) {
    auto &b = *static_cast<CounterTestbenchRecord *>(instance);
    const StimulusTurn turn = begin_turn(b.stimuli.state);
    g_views->push_back(observe(b, turn.row));
    if (turn.apply)
        apply(b, (*g_rows)[turn.row]);
    end_turn(b.stimuli.state, static_cast<int32_t>(g_rows->size()));
}

void elaborate() {
    auto *b = static_cast<CounterTestbenchRecord *>(__rt_malloc0(sizeof(CounterTestbenchRecord)));
    begin_elaboration(&arch_rti.common, b);
    const rti_common *arch = &arch_rti.common;
    b->header.arch = arch;
    model::create_std_logic(b->clk, clk_rti, arch, b);
    model::create_std_logic(b->reset, reset_rti, arch, b);
    model::create_std_logic(b->ce, ce_rti, arch, b);
    model::create_std_logic(b->raz, raz_rti, arch, b);
    model::create_std_logic_vector(b->count, b->count_value, count_rti, arch, b);

    using model::PortMode;
    static const model::EntityBinding compteur_base = {
        &work__compteur_base__LASTARCH__INSTSIZE, work__compteur_base__PKG_ELAB,
        work__compteur_base__LASTARCH__DECL_ELAB, work__compteur_base__LASTARCH__STMT_ELAB,
        work__compteur_base__LASTARCH__DEFAULT_CONFIG};
    model::instantiate(b->compteur_base0, &instance_rti.common, compteur_base,
                       {model::actual(b->clk, PortMode::in), model::actual(b->reset, PortMode::in),
                        model::actual(b->ce, PortMode::in), model::actual(b->raz, PortMode::in),
                        model::actual(b->count, b->count_value, PortMode::out)});

    __rt_process_register(b, stimuli_body, &stimuli_rti.common, &b->stimuli);
    CounterTestbenchRecord::Stimulus &s = b->stimuli;
    __rt_signal_add_direct_driver(b->clk.handle, &s.clk);
    __rt_signal_add_direct_driver(b->reset.handle, &s.reset);
    __rt_signal_add_direct_driver(b->ce.handle, &s.ce);
    __rt_signal_add_direct_driver(b->raz.handle, &s.raz);
}

}  // namespace

const CounterView &CounterRun::at(int32_t row, uint32_t delta) const {
    for (const CounterView &v : views)
        if (v.row == row && v.delta == delta)
            return v;
    ADD_FAILURE() << "no view of row " << row << ", delta " << delta;
    static const CounterView none{};
    return none;
}

CounterRun run_counter(std::vector<CounterRow> rows, const std::vector<std::string> &args) {
    rows.push_back({});
    CounterRun run;
    g_rows = &rows;
    g_views = &run.views;
    run.outcome = run_unit_testbench("compteur_tb", elaborate, args);
    g_rows = nullptr;
    g_views = nullptr;
    return run;
}

std::vector<CounterRow> counted_to(int n) {
    std::vector<CounterRow> rows{{.clk = '0', .reset = '1', .ce = '0', .raz = '0'},
                                 {.reset = '0', .ce = '1'}};
    for (int i = 0; i < n; ++i) {
        rows.push_back({.clk = '1'});
        rows.push_back({.clk = '0'});
    }
    return rows;
}

}  // namespace unit_tb
