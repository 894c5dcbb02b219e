// The nine std_logic values as the tests write them: one character each, in code order.
#pragma once

#include <cstdint>

namespace test_support {

inline constexpr char std_logic_chars[] = "UX01ZWLH-";  // the character of code c at [c]

// The code of 'U', 'X', '0', '1', 'Z', 'W', 'L', 'H' or '-'; any other character fails the test
// and reads as 'U'.
uint8_t std_logic_code(char c);
// The character of a code; '?' for a byte that is no std_logic code.
char std_logic_char(uint8_t code);

}  // namespace test_support
