// The state machine's bench: its type information, instance record, stimulus process and
// elaboration, built through the same operations as the real testbench; me0 is the real machine.
#include "state_machine_testbench.h"

#include <cstddef>
#include <string>
#include <utility>
#include <gtest/gtest.h>

#include "instance_records.h"
#include "instantiation.h"
#include "kernel.h"
#include "model_signals.h"
#include "model_units.h"

namespace unit_tb {

namespace {

// Runs one state machine instance on a table of rows and records what its states and outputs look
// like at each run of a stimulus process. The caller's rows reach that process through file-level
// pointers, because the elaboration and process callbacks have no parameter for them. Elaboration
// builds the signals, then the machine, then the processes and their drivers. From then on each
// run of the stimulus first stores a view and only then applies a row, so a view never shows the
// effect of the assignments made in the same run.
static_assert(model::vector_length == width);

// One zeroed block holds the whole bench. The type information below locates signals, instance and
// process frames by offsetof into it, so a field can move freely but must keep its entry there.
struct MeTestbenchRecord {
    struct Stimulus {
        StimulusState state;    // resumption state
        uint8_t clk;            // drivers of the machine's inputs
        uint8_t reset;
        // In the order of the record's count: byte k drives count[k], so byte 0 belongs to element
        // 27.
        uint8_t count[width];
    };

    rt_instance_header header;  // architecture reference; no parent
    model::ScalarSignal clk;       // inputs of the machine
    model::ScalarSignal reset;
    rt_signal *count[width];       // bound to the port count, element 27 first
    uint8_t count_value[width];    // current values of count
    model::ScalarSignal led1;      // outputs of the machine
    model::ScalarSignal led2;
    model::ScalarSignal led3;
    model::ScalarSignal ce;
    model::ScalarSignal raz;
    rt_instance_slot me0;       // the state machine instance
    Stimulus stimuli;              // frame of the stimulus process
    uint8_t intruder;              // frame of the intruder: its driver of me0's etat_cr
};

const char source_file[] = "me_tb";
const rtin_block_filename entity_rti = {
    {RTIK_ENTITY, 1, 0, 0}, "me_tb", 0, RTI_LINECOL(1, 8), &work__RTI.common, 0, no_children,
    source_file};

// Declared ahead because the references run both ways: each child names the architecture as its
// parent, and the architecture lists the children.
extern const rtin_block_filename arch_rti;

const rtin_object clk_rti = scalar("clk", offsetof(MeTestbenchRecord, clk.handle), 10);
const rtin_object reset_rti = scalar("reset", offsetof(MeTestbenchRecord, reset.handle), 15);
const rtin_object count_rti = {{RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, "count",
                               offsetof(MeTestbenchRecord, count), &count_subtype.common,
                               RTI_LINECOL(5, 10)};
const rtin_object led1_rti = scalar("led1", offsetof(MeTestbenchRecord, led1.handle), 22);
const rtin_object led2_rti = scalar("led2", offsetof(MeTestbenchRecord, led2.handle), 28);
const rtin_object led3_rti = scalar("led3", offsetof(MeTestbenchRecord, led3.handle), 34);
const rtin_object ce_rti = scalar("ce", offsetof(MeTestbenchRecord, ce.handle), 40);
const rtin_object raz_rti = scalar("raz", offsetof(MeTestbenchRecord, raz.handle), 44);
const rtin_instance instance_rti = {
    {RTIK_INSTANCE, 1, 0, 0}, "me0", RTI_LINECOL(8, 3), offsetof(MeTestbenchRecord, me0),
    &arch_rti.common, &work__me__RTI.common};
const rtin_block stimuli_rti = {{RTIK_PROCESS, 2, 0, 0}, "stimuli",
                                offsetof(MeTestbenchRecord, stimuli), RTI_LINECOL(12, 3),
                                &arch_rti.common, 0, no_children};
// Described in every run, even when elaborate() does not register the process.
const rtin_block intruder_rti = {{RTIK_PROCESS, 2, 0, 0}, "intruder",
                                 offsetof(MeTestbenchRecord, intruder), RTI_LINECOL(30, 3),
                                 &arch_rti.common, 0, no_children};

// A new signal or process needs its entry here and a matching count in arch_rti, now 11; the
// closing nullptr is not counted.
const rti_common *const arch_children[] = {
    &clk_rti.common,  &reset_rti.common, &count_rti.common,    &led1_rti.common,
    &led2_rti.common, &led3_rti.common,  &ce_rti.common,       &raz_rti.common,
    &instance_rti.common, &stimuli_rti.common, &intruder_rti.common, nullptr};

const rtin_block_filename arch_rti = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, "arch_me_tb", 0, RTI_LINECOL(3, 14), &entity_rti.common, 11,
    arch_children, source_file};

// What the stimulus process of the run in progress reads and fills.
const std::vector<MeRow> *g_rows = nullptr;
std::vector<MeView> *g_views = nullptr;
// Read by elaborate() alone, so it must be set before the run starts.
MeOptions g_options;

// Valid only once elaborate() has instantiated me0, which fills the slot's child.
const model::MeRecord &machine_of(const MeTestbenchRecord &b) {
    return *static_cast<const model::MeRecord *>(b.me0.child);
}

// The code is the position in the table: 2 gives "led_2". A code of 4 or more gives its number
// instead, so 7 becomes "?7" and shows up in a failed comparison.
std::string state_name(uint8_t code) {
    static const char *const names[] = {"init", "led_1", "led_2", "led_3"};
    return code < 4 ? names[code] : "?" + std::to_string(code);
}

// The names of the machine's signals whose flag (active or event) is set.
std::string flagged(const MeTestbenchRecord &b, uint8_t rt_signal::*flag) {
    const model::MeRecord &m = machine_of(b);
    // The table order fixes the order of names in the result, whichever signal changed first:
    // etat_cr and led1 together give "etat_cr led1", and no flag set gives an empty string.
    const std::pair<const char *, const rt_signal *> signals[] = {
        {"etat_cr", m.etat_cr.handle}, {"etat_sv", m.etat_sv.handle}, {"led1", b.led1.handle},
        {"led2", b.led2.handle},       {"led3", b.led3.handle},       {"ce", b.ce.handle},
        {"raz", b.raz.handle}};
    std::string names;
    for (const auto &[name, signal] : signals) {
        if (signal->*flag == 0)
            continue;
        if (!names.empty())
            names += ' ';
        names += name;
    }
    return names;
}

MeView observe(const MeTestbenchRecord &b, int32_t row) {
    const model::MeRecord &m = machine_of(b);
    const rt::Kernel &kernel = rt::Kernel::current();
    // The initializers follow the field order of MeView. The states come from inside the machine,
    // the outputs from the bench's own signals bound to its ports.
    return {row,
            kernel.now(),
            kernel.delta(),
            state_name(m.etat_cr.value),
            state_name(m.etat_sv.value),
            std_logic_char(b.led1.value),
            std_logic_char(b.led2.value),
            std_logic_char(b.led3.value),
            std_logic_char(b.ce.value),
            std_logic_char(b.raz.value),
            flagged(b, &rt_signal::active),
            flagged(b, &rt_signal::event)};
}

void apply(MeTestbenchRecord &b, const MeRow &row) {
    MeTestbenchRecord::Stimulus &s = b.stimuli;
    // A 0 character or an empty count makes no assignment, so the driver keeps its earlier value.
    if (row.clk != 0)
        model::assign(b.clk.handle, &s.clk, std_logic_code(row.clk));
    if (row.reset != 0)
        model::assign(b.reset.handle, &s.reset, std_logic_code(row.reset));
    if (!row.count.empty()) {
        // The text must have exactly width characters, as the loop reads that many. Its first
        // character goes to count[0], which is element 27.
        EXPECT_EQ(row.count.size(), width);
        uint8_t values[width];
        for (uint32_t k = 0; k < width; ++k)
            values[k] = std_logic_code(row.count[k]);
        model::assign_vector(b.count, s.count, values);
    }
}

void stimuli_body(void *instance) {
    auto &b = *static_cast<MeTestbenchRecord *>(instance);
    const StimulusTurn turn = begin_turn(b.stimuli.state);
    // Observing comes first so that delta 0 of a row still shows what the previous row settled to.
    g_views->push_back(observe(b, turn.row));
    if (turn.apply)
        apply(b, (*g_rows)[turn.row]);
    end_turn(b.stimuli.state, static_cast<int32_t>(g_rows->size()));
}

void elaborate() {
    // Zeroed memory starts every driver byte at 0, the position of 'U' in std_logic, so an input
    // stays undefined until a row drives it.
    auto *b = static_cast<MeTestbenchRecord *>(__rt_malloc0(sizeof(MeTestbenchRecord)));
    begin_elaboration(&arch_rti.common, b);
    const rti_common *arch = &arch_rti.common;
    b->header.arch = arch;
    model::create_std_logic(b->clk, clk_rti, arch, b);
    model::create_std_logic(b->reset, reset_rti, arch, b);
    model::create_std_logic_vector(b->count, b->count_value, count_rti, arch, b);
    model::create_std_logic(b->led1, led1_rti, arch, b);
    model::create_std_logic(b->led2, led2_rti, arch, b);
    model::create_std_logic(b->led3, led3_rti, arch, b);
    model::create_std_logic(b->ce, ce_rti, arch, b);
    model::create_std_logic(b->raz, raz_rti, arch, b);

    using model::PortMode;
    static const model::EntityBinding me = {
        &work__me__LASTARCH__INSTSIZE, work__me__PKG_ELAB, work__me__LASTARCH__DECL_ELAB,
        work__me__LASTARCH__STMT_ELAB, work__me__LASTARCH__DEFAULT_CONFIG};
    // The actuals are matched by position, not by name. The bench's signals must already exist
    // here, since their handles are bound to the ports.
    model::instantiate(b->me0, &instance_rti.common, me,
                       {model::actual(b->clk, PortMode::in), model::actual(b->reset, PortMode::in),
                        model::actual(b->count, b->count_value, PortMode::in),
                        model::actual(b->led1, PortMode::out),
                        model::actual(b->led2, PortMode::out),
                        model::actual(b->led3, PortMode::out),
                        model::actual(b->ce, PortMode::out), model::actual(b->raz, PortMode::out)});

    // Drivers belong to the process registered last, so the four groups of calls below must stay
    // between this registration and the next one.
    __rt_process_register(b, stimuli_body, &stimuli_rti.common, &b->stimuli);
    MeTestbenchRecord::Stimulus &s = b->stimuli;
    __rt_signal_add_direct_driver(b->clk.handle, &s.clk);
    __rt_signal_add_direct_driver(b->reset.handle, &s.reset);
    for (uint32_t k = 0; k < width; ++k)
        __rt_signal_add_direct_driver(b->count[k], &s.count[k]);

    // Gives etat_cr a driver from a second process, beside the machine's own. It has to follow the
    // instantiation, which creates the signal.
    if (g_options.second_etat_cr_driver) {
        __rt_sensitized_process_register(b, [](void *) {}, &intruder_rti.common, &b->intruder);
        // The body is empty, so this byte is never assigned again: the second driver holds the
        // value etat_cr has at elaboration.
        b->intruder = machine_of(*b).etat_cr.value;
        __rt_signal_add_direct_driver(machine_of(*b).etat_cr.handle, &b->intruder);
    }
}

}  // namespace

const MeView &MeRun::at(int32_t row, uint32_t delta) const {
    for (const MeView &v : views)
        if (v.row == row && v.delta == delta)
            return v;
    // A missing view fails the test without stopping it. The static empty view keeps the returned
    // reference valid; otherwise it points into views and lives only as long as they do.
    ADD_FAILURE() << "no view of row " << row << ", delta " << delta;
    static const MeView none{};
    return none;
}

MeRun run_state_machine(std::vector<MeRow> rows, const std::vector<std::string> &args,
                        MeOptions options) {
    // The extra row drives nothing but gives one more step to observe: with 5 rows given, at(5, 0)
    // shows what row 4 settled to.
    rows.push_back({});
    MeRun run;
    g_rows = &rows;
    g_views = &run.views;
    g_options = options;
    run.outcome = run_unit_testbench("me_tb", elaborate, args);
    // The pointers refer to this call's locals and must not outlive it. Being shared, they also
    // allow one run at a time.
    g_rows = nullptr;
    g_views = nullptr;
    g_options = {};
    return run;
}

}  // namespace unit_tb
