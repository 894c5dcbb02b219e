// A testbench of its own for the state machine me: the top "me_tb" declares clk, reset, a
// 28-element count, led1, led2, led3, ce and raz, instantiates me0 through the machine's own glue
// and ports, and drives clk, reset and count from a table of rows, one row every 10 fs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "unit_testbench.h"

namespace unit_tb {

// What one row drives; 0 (or an empty count) leaves a signal as it is.
struct MeRow {
    char clk = 0;       // a std_logic character, or 0
    char reset = 0;
    std::string count = {};  // 28 characters, element 27 first
};

// The machine as the stimulus process saw it in one delta cycle.
struct MeView {
    int32_t row;          // the row applied last
    rt_time time;         // the kernel's current time and delta count
    uint32_t delta;
    std::string etat_cr;  // literal names: init, led_1, led_2, led_3
    std::string etat_sv;
    char led1;            // std_logic characters of the outputs
    char led2;
    char led3;
    char ce;
    char raz;
    // The machine's signals (etat_cr etat_sv led1 led2 led3 ce raz, in this order) that were
    // updated, and that changed, in this cycle, separated by spaces.
    std::string active;
    std::string events;
};

struct MeOptions {
    bool second_etat_cr_driver = false;  // a bench process also drives me0's etat_cr
};

struct MeRun {
    Outcome outcome;
    std::vector<MeView> views;  // in the order observed
    // The view in the delta cycle `delta` of the row's step (delta 0: before the row applies).
    const MeView &at(int32_t row, uint32_t delta) const;
    // Everything settled after the row: the view before the next row.
    const MeView &after(int32_t row) const { return at(row + 1, 0); }
};

// Elaborates and runs the bench on the rows; one empty row is added at the end.
MeRun run_state_machine(std::vector<MeRow> rows, const std::vector<std::string> &args = {},
                        MeOptions options = {});

}  // namespace unit_tb
