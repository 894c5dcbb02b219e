// What the standard packages ask of the running simulation: the current time and whether
// their assertions are to be reported. Implemented by the kernel.
#pragma once

#include "abi/rt_abi.h"

namespace rt {

rt_time current_time();
// False under --ieee-asserts=disable, and at time 0 under --ieee-asserts=disable-at-0.
bool ieee_asserts_enabled();

}  // namespace rt
