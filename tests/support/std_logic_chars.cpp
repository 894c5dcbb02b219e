// Converts between std_logic codes and the characters the tests write them with.
#include "std_logic_chars.h"

#include <gtest/gtest.h>

namespace test_support {

uint8_t std_logic_code(char c) {
    for (uint8_t code = 0; code < 9; ++code)
        if (std_logic_chars[code] == c)
            return code;
    ADD_FAILURE() << "not a std_logic character: '" << c << "'";
    return 0;
}

char std_logic_char(uint8_t code) { return code < 9 ? std_logic_chars[code] : '?'; }

}  // namespace test_support
