// The time resolution that the model's flag string selects: the unit of every time value that
// the model hands to the runtime, and so of the kernel's clock, its messages and its waveforms.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "abi/rt_abi.h"

namespace rt {

struct TimeResolution {
    char flag;                 // the flag string's character: 'f' (or '-'), 'p', 'n', 'u', 'm', 's'
    int exponent;              // the unit as a power of ten of a second: -15 to 0
    uint64_t femtoseconds;     // femtoseconds in one unit
    std::string_view name;     // "fs", "ps", "ns", "us", "ms", "s"
};

inline constexpr TimeResolution femtosecond_resolution = {'f', -15, 1, "fs"};

// The resolution of a flag character, or nothing when the runtime has none for it.
std::optional<TimeResolution> resolution_of_flag(char flag);

// The resolution of the current run (femtoseconds until the flag string selects another).
const TimeResolution &time_resolution();
void select_time_resolution(const TimeResolution &resolution);

// A time given in femtoseconds (the command line's unit) in resolution units, rounded down.
inline rt_time femtoseconds_to_units(rt_time fs) {
    return fs / static_cast<rt_time>(time_resolution().femtoseconds);
}

}  // namespace rt
