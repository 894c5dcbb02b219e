// The unit benches' shared helpers: value texts, the stimulus stepping and the program run.
#include "unit_testbench.h"

#include <gtest/gtest.h>

#include "program.h"

namespace unit_tb {

// Steps a bench's stimulus in turns: begin_turn reads the state to tell whether a row is applied
// or observed, and end_turn advances that state and schedules the next wake-up. run_unit_testbench
// hands a bench's elaborate callback to the runtime program and collects what it printed. In value
// and signal arrays, slot k belongs to element width - 1 - k.
const rt_layout count_layout = {width, width * sizeof(rt_signal *), {27, 0, RT_DIR_DOWNTO, width}};
const rtin_subtype_composite count_subtype = {
    {RTIK_SUBTYPE_ARRAY, 0, RTI_TYPE_ANONYMOUS, 0}, nullptr,
    &ieee__std_logic_1164__std_logic_vector__RTI.common, &count_layout};
const rti_common *const no_children[] = {nullptr};

// Element e lands at width - 1 - e, so 5 gives 25 zeros and then "101"; bits of n above 27 are
// dropped.
std::string number(uint64_t n) {
    std::string text(width, '0');
    for (uint32_t e = 0; e < width; ++e)
        if ((n >> e) & 1)
            text[width - 1 - e] = '1';
    return text;
}

std::string all(char c) { return std::string(width, c); }

std::string text_of(const uint8_t *values) {
    std::string text;
    for (uint32_t k = 0; k < width; ++k)
        text += std_logic_char(values[k]);
    return text;
}

uint32_t active_mask(rt_signal *const *signals) {
    uint32_t mask = 0;
    for (uint32_t k = 0; k < width; ++k)
        if (signals[k]->active)
            mask |= 1u << (width - 1 - k);
    return mask;
}

uint32_t event_mask(rt_signal *const *signals) {
    uint32_t mask = 0;
    for (uint32_t k = 0; k < width; ++k)
        if (signals[k]->event)
            mask |= 1u << (width - 1 - k);
    return mask;
}

// end_turn has already moved next_row on when a row was applied, hence the - 1: {0, 0} applies row
// 0, and the {1, 6} left behind observes row 0.
StimulusTurn begin_turn(const StimulusState &state) {
    if (state.deltas_left == 0)
        return {state.next_row, true};
    return {state.next_row - 1, false};
}

void end_turn(StimulusState &state, int32_t row_count) {
    // This repeats begin_turn's test, so the state must not change between the two calls.
    if (state.deltas_left == 0) {
        ++state.next_row;
        state.deltas_left = watched_deltas;
        __rt_process_wait_timeout(0, "bench", 1);
        return;
    }
    // From 6, five observing turns wait zero again and the sixth falls through.
    if (--state.deltas_left > 0) {
        __rt_process_wait_timeout(0, "bench", 2);
        return;
    }
    // next_row equals the number of rows applied: with 3 rows, the process ends once row 2 is
    // observed.
    if (state.next_row >= row_count) {
        __rt_process_wait_exit();
        return;
    }
    // The zero waits kept the time of the row applied last: the next one is a step period ahead.
    __rt_process_wait_timeout(step_period, "bench", 3);
}

void begin_elaboration(const rti_common *architecture, void *instance) {
    ieee__std_logic_1164__ELABORATED = 0;
    ieee__numeric_std__ELABORATED = 0;
    auto **slots = static_cast<const rti_common **>(__rt_malloc0(3 * sizeof(rti_common *)));
    __rt_rti_add_top(3, slots, architecture, instance);
    __rt_rti_add_package(&std__standard__RTI.common);
    ieee__std_logic_1164__ELAB_BODY();
    __rt_init_top_generics();
}

Outcome run_unit_testbench(const char *program, void (*elaborate)(),
                    const std::vector<std::string> &args) {
    // The pointers borrow the text of program and args, which must stay unchanged during the run.
    std::vector<const char *> argv{program};
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = rt::program_main(static_cast<int>(argv.size()), argv.data(),
                                       rt::ModelEntry{elaborate, "93iT-"});
    Outcome outcome{status, testing::internal::GetCapturedStdout(),
                    testing::internal::GetCapturedStderr()};
    return outcome;
}

}  // namespace unit_tb
