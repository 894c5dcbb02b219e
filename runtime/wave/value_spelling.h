// Spelling std_logic values as waveform text: a table per format for any code, and a fast path
// for value bytes that lie side by side, which turns eight or sixteen '0'/'1' codes into text
// with one add.
#pragma once

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Writes width characters for the contiguous bytes. Sixteen (with SSE2) or eight at a time
// first, as if every code were 2 or 3 ('0' or '1', the usual case): adding 0x2e to every byte
// makes them '0' and '1' (0x30, 0x31). A width that is no multiple of the chunk ends with a
// chunk that overlaps the one before it, so no byte outside the value is read or written. If a
// code was not 2 or 3, the value goes through the table, which overwrites what the chunks wrote.
inline char *spell_contiguous(char *out, const uint8_t *bytes, uint32_t width,
                              const ValueSpelling &spelling) {
#if defined(__SSE2__)
    if (width >= 16) {
        // A code is 2 or 3 if and only if it reads 3 with bit 0 set.
        const __m128i bit0 = _mm_set1_epi8(1), three = _mm_set1_epi8(3), offset = _mm_set1_epi8('0' - 2);
        __m128i usual = _mm_set1_epi8(-1);  // per byte: every code read so far was 2 or 3
        const auto spell_chunk = [&](uint32_t element) {
            const __m128i codes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + element));
            usual = _mm_and_si128(usual, _mm_cmpeq_epi8(_mm_or_si128(codes, bit0), three));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(out + element), _mm_add_epi8(codes, offset));
        };
        // Up to 32 codes (the usual widths) take the first and the last chunk only.
        const uint32_t last = width - 16;
        spell_chunk(0);
        for (uint32_t element = 16; element < last; element += 16)
            spell_chunk(element);
        spell_chunk(last);
        if (_mm_movemask_epi8(usual) == 0xffff)
            return out + width;
    } else
#endif
    if (width >= 8) {
        // The codes were all 2 or 3 if and only if every byte had bit 1 set (their AND) and
        // none had a bit above it (their OR).
        constexpr uint64_t every_byte = 0x0101010101010101;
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
