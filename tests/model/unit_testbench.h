// What the two unit benches share: std_logic characters and 28-element values, the stepping of a
// bench's stimulus process through its script, and the in-process run of the runtime's program
// on a bench with its output captured.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/rt_abi.h"
#include "std_logic_chars.h"

namespace unit_tb {

inline constexpr uint32_t width = 28;      // elements of count and count_int
inline constexpr rt_time step_period = 10; // fs between two rows of a script
inline constexpr int32_t watched_deltas = 6;  // delta cycles observed after each row

// The std_logic code of 'U', 'X', '0', '1', 'Z', 'W', 'L', 'H' or '-', and back.
using test_support::std_logic_char;
using test_support::std_logic_code;

// A 28-element value as text, element 27 first: the number n in '0' and '1', or 28 times c.
std::string number(uint64_t n);
std::string all(char c);
// The text of 28 value bytes stored element 27 first.
std::string text_of(const uint8_t *values);
// The bits of those elements (bit e for element e) whose signal's flag is set.
uint32_t active_mask(rt_signal *const *signals);
uint32_t event_mask(rt_signal *const *signals);
// A mask of the elements lo to hi.
constexpr uint32_t elements(uint32_t lo, uint32_t hi) {
    return static_cast<uint32_t>(((uint64_t{1} << (hi + 1)) - 1) & ~((uint64_t{1} << lo) - 1));
}
inline constexpr uint32_t every_element = elements(0, width - 1);

// Type information that both benches use: std_logic, the anonymous subtype of their 28-element
// count (27 downto 0), an empty children list, and a scalar std_logic signal of line 4.
inline constexpr const rti_common *std_logic = &ieee__std_logic_1164__std_logic__RTI.common;
extern const rtin_subtype_composite count_subtype;
extern const rti_common *const no_children[];
constexpr rtin_object scalar(const char *name, size_t loc, uint32_t column) {
    return {{RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, name, loc, std_logic, RTI_LINECOL(4, column)};
}

// Resumption state of a bench's stimulus process. It applies row r of its script at r * 10 fs,
// then waits zero delay watched_deltas times, so that it observes every delta cycle that follows.
struct StimulusState {
    int32_t next_row;     // the row to apply at the next step time
    int32_t deltas_left;  // delta cycles still to observe after the row applied last
};

// One run of the stimulus process: the row that its observation belongs to, and whether the row
// is applied in this run (at its step time, delta 0: then nothing but the stimulus runs).
struct StimulusTurn {
    int32_t row;  // the row applied last, or the one applied now
    bool apply;   // the row is applied in this run
};
StimulusTurn begin_turn(const StimulusState &state);
// Ends the run with the wait that leads to the next turn, or ends the process after the last row.
void end_turn(StimulusState &state, int32_t row_count);

// Every elaboration of a bench starts here: the standard packages' flags are program-wide, so
// they are cleared and the packages register again, into a fresh slot array of this run. Then
// the top is registered with standard, std_logic_1164 and the generic overrides, as the real
// elaboration entry does.
void begin_elaboration(const rti_common *architecture, void *instance);

struct Outcome {
    int status;       // exit status of the program
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the runtime's whole program in this process on a bench (argv[0] is the program name).
Outcome run_unit_testbench(const char *program, void (*elaborate)(),
                    const std::vector<std::string> &args);

}  // namespace unit_tb
