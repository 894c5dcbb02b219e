// The resolutions that a flag string can select, and the one of the current run.
#include "time_resolution.h"

#include "runtime_context.h"

namespace rt {

namespace {

constexpr TimeResolution resolutions[] = {
    femtosecond_resolution,
    {'p', -12, 1000, "ps"},
    {'n', -9, 1000000, "ns"},
    {'u', -6, 1000000000, "us"},
    {'m', -3, 1000000000000, "ms"},
    {'s', 0, 1000000000000000, "s"},
};

}  // namespace

std::optional<TimeResolution> resolution_of_flag(char flag) {
    if (flag == '-')
        flag = 'f';
    for (const TimeResolution &r : resolutions)
        if (r.flag == flag)
            return r;
    return std::nullopt;
}

const TimeResolution &time_resolution() { return runtime_context().resolution; }

void select_time_resolution(const TimeResolution &resolution) {
    runtime_context().resolution = resolution;
}

}  // namespace rt
