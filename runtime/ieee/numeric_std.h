// The operations of the package numeric_std that the model calls, as C++ functions; the
// C-linkage names of the ABI header forward to these.
#pragma once

#include <cstdint>

#include "abi/rt_abi.h"

namespace rt::numeric_std {

// "=" on two unsigned values: numeric equality, the shorter operand zero-extended; 'L' and 'H'
// read as '0' and '1'. A null operand or an element other than '0', '1', 'L', 'H' gives false,
// after a warning unless the standard packages' assertions are disabled.
bool equal(const rt_array &left, const rt_array &right);

// "+" on an unsigned and a natural: left + right modulo 2^length, with left's length and the
// range length-1 downto 0. Data and bounds go on the secondary stack and *result points at them.
// A metavalue in left gives all 'X' (no warning); a null left gives a null result.
void add(rt_array &result, const rt_array &left, int32_t right);

}  // namespace rt::numeric_std
