// A testbench of its own for the counter compteur_base: the top "compteur_tb" declares clk,
// reset, ce, raz and a 28-element count, instantiates compteur_base0 through the counter's own
// glue and ports, and drives the four inputs from a table of rows, one row every 10 fs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "unit_testbench.h"

namespace unit_tb {

// What one row drives; 0 leaves a signal as it is.
struct CounterRow {
    char clk = 0;    // a std_logic character, or 0
    char reset = 0;
    char ce = 0;
    char raz = 0;
    // A register loaded with this number: count_int, P0's drivers and the driving values take it
    // at once, without an event, before the row's inputs are assigned (see counter_testbench.cpp).
    std::optional<uint32_t> load = std::nullopt;
};

// The counter as the stimulus process saw it in one delta cycle.
struct CounterView {
    int32_t row;                // the row applied last
    rt_time time;               // the kernel's current time and delta count
    uint32_t delta;
    std::string count_int;      // element 27 first
    std::string count;          // the signal bound to the port count
    uint32_t count_int_active;  // bit e: element e was updated in this cycle
    uint32_t count_int_event;   // bit e: element e changed in this cycle
    uint32_t count_active;      // the same for count
    uint32_t count_event;
};

struct CounterRun {
    Outcome outcome;
    std::vector<CounterView> views;  // in the order observed
    // The view in the delta cycle `delta` of the row's step (delta 0: before the row applies).
    const CounterView &at(int32_t row, uint32_t delta) const;
    // Everything settled after the row: the view before the next row.
    const CounterView &after(int32_t row) const { return at(row + 1, 0); }
};

// Elaborates and runs the bench on the rows; one empty row is added at the end.
CounterRun run_counter(std::vector<CounterRow> rows, const std::vector<std::string> &args = {});

// A reset pulse with clk at '0', then n enabled edges: the count is n, clk '0', ce '1', raz and
// reset '0'. 2 + 2n rows.
std::vector<CounterRow> counted_to(int n);

}  // namespace unit_tb
