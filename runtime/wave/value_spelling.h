// Spelling std_logic values as waveform text: a table per format for any code, and a fast path
// for value bytes that lie side by side, which turns eight '0'/'1' codes into text with one add.
#pragma once

#include <cstdint>
#include <cstring>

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

// Writes width characters for the contiguous bytes. Eight at a time first, as if every code were
// 2 or 3 ('0' or '1', the usual case): adding 0x2e to every byte makes them '0' and '1' (0x30,
// 0x31). A width that is no multiple of eight ends with a word that overlaps the one before it,
// so no byte outside the value is read or written. The codes were all 2 or 3 if and only if
// every byte had bit 1 set (their AND) and none had a bit above it (their OR); otherwise the
// value goes through the table.
inline char *spell_contiguous(char *out, const uint8_t *bytes, uint32_t width,
                              const ValueSpelling &spelling) {
    constexpr uint64_t every_byte = 0x0101010101010101;
    if (width >= 8) {
        uint64_t all = ~uint64_t{0}, any = 0;  // AND and OR of the words read
        const auto spell_word = [&](uint32_t element) {
            uint64_t word;
            std::memcpy(&word, bytes + element, sizeof word);
            all &= word;
            any |= word;
            word += ('0' - 2) * every_byte;
            std::memcpy(out + element, &word, sizeof word);
        };
        const uint32_t last = width - 8;
        for (uint32_t element = 0; element < last; element += 8)
            spell_word(element);
        spell_word(last);
        if ((all & 2 * every_byte) == 2 * every_byte && (any & (0xfc * every_byte)) == 0)
            return out + width;
    }
    for (uint32_t element = 0; element < width; ++element)
        out[element] = spelling.chars[bytes[element]];
    return out + width;
}

}  // namespace rt
