// The operations of the package std_logic_1164 that the model calls, as C++ functions; the
// C-linkage names of the ABI header forward to these.
#pragma once

#include <cstdint>

#include "abi/rt_abi.h"
#include "ieee/std_logic_tables.h"

namespace rt::std_logic {

// resolved: no driver gives 'Z', one driver its own value, more the fold of the resolution table.
uint8_t resolved(const uint8_t *values, uint32_t count);

// rising_edge: an event in this cycle, from a value that reads as '0' to one that reads as '1'.
inline bool rising_edge(uint8_t value, const rt_signal &sig)
{
    return sig.event != 0 && to_x01(value) == STD_1 && to_x01(sig.last_value.e8) == STD_0;
}

// The predefined "=" of std_logic_vector: equal lengths and identical codes, position by
// position; bounds and directions are not compared and no value is mapped.
bool vectors_equal(const rt_array &left, const rt_array &right);

}  // namespace rt::std_logic
