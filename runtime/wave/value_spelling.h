// Spelling std_logic values as waveform text: a table per format for any code, and a fast path
// for value bytes that lie side by side, which turns eight '0'/'1' codes into text with one add.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace rt {

// A character for each of the 256 byte values (codes beyond '-' cannot occur in a std_logic
// signal; the table gives them the format's unknown value).
struct ValueSpelling {
    char chars[256];
    constexpr ValueSpelling(const char (&nine)[10], char unknown) : chars() {
        for (int code = 0; code < 256; ++code)
            chars[code] = code < 9 ? nine[code] : unknown;
    }
};

// True when the value bytes lie side by side, left element first.
inline bool values_contiguous(const std::vector<const uint8_t *> &values) {
    for (std::size_t k = 1; k < values.size(); ++k)
        if (values[k] != values[0] + k)
            return false;
    return true;
}

// Writes width characters for the contiguous bytes; words of codes 2 and 3 ('0' and '1', the
// usual case) become '0' and '1' (0x30, 0x31) by adding 0x2e to every byte.
inline char *spell_contiguous(char *out, const uint8_t *bytes, uint32_t width,
                              const ValueSpelling &spelling) {
    constexpr uint64_t every_byte = 0x0101010101010101;
    uint32_t element = 0;
    for (; element + 8 <= width; element += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + element, sizeof word);
        if ((word & (0xfe * every_byte)) == 2 * every_byte) {
            word += ('0' - 2) * every_byte;
            std::memcpy(out, &word, sizeof word);
            out += 8;
        } else {
            for (uint32_t k = 0; k < 8; ++k)
                *out++ = spelling.chars[bytes[element + k]];
        }
    }
    for (; element < width; ++element)
        *out++ = spelling.chars[bytes[element]];
    return out;
}

}  // namespace rt
