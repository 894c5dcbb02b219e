// The lookup tables of IEEE Std 1164 over the nine std_ulogic codes (resolution, not, To_X01),
// as constexpr data that the kernel and the standard packages can inline.

#include <array>
#include <cstdint>

#include "abi/rt_abi.h"

namespace rt::std_logic {

inline constexpr int value_count = 9;  // 'U', 'X', '0', '1', 'Z', 'W', 'L', 'H', '-'

using Row = std::array<uint8_t, value_count>;
using Table = std::array<Row, value_count>;

// The code of one literal character; any other character stops the compilation of a table.
consteval uint8_t code_of(char literal)
{
    switch (literal) {
    case 'U': return STD_U;
    case 'X': return STD_X;
    case '0': return STD_0;
    case '1': return STD_1;
    case 'Z': return STD_Z;
    case 'W': return STD_W;
    case 'L': return STD_L;
    case 'H': return STD_H;
    case '-': return STD_DASH;
    default: throw "not a std_ulogic literal";
    }
}

// A row written as nine literal characters, in code order.
consteval Row row_of(const char (&literals)[value_count + 1])
{
    Row row{};
    for (int i = 0; i < value_count; ++i)
        row[i] = code_of(literals[i]);
    return row;
}

// A table written as nine rows of nine literal characters; rows and columns in code order.
consteval Table table_of(const char (&literals)[value_count * value_count + 1])
{
    Table table{};
    for (int i = 0; i < value_count; ++i)
        for (int j = 0; j < value_count; ++j)
            table[i][j] = code_of(literals[i * value_count + j]);
    return table;
}

// Rows: the left operand; columns: the right one (both U X 0 1 Z W L H -).
inline constexpr Table resolution_table = table_of("UUUUUUUUU"   // U
                                                   "UXXXXXXXX"   // X
                                                   "UX0X0000X"   // 0
                                                   "UXX11111X"   // 1
                                                   "UX01ZWLHX"   // Z
                                                   "UX01WWWWX"   // W
                                                   "UX01LWLWX"   // L
                                                   "UX01HWWHX"   // H
                                                   "UXXXXXXXX"); // -

// Indexed by the operand (U X 0 1 Z W L H -).
inline constexpr Row not_table = row_of("UX10XX10X");
inline constexpr Row to_x01_table = row_of("XX01XX01X");

// Every function below takes valid codes (0 to 8) only.
constexpr uint8_t resolve(uint8_t a, uint8_t b) { return resolution_table[a][b]; }
constexpr uint8_t logic_not(uint8_t value) { return not_table[value]; }
constexpr uint8_t to_x01(uint8_t value) { return to_x01_table[value]; }

// True for '0', '1', 'L' and 'H' (codes 2, 3, 6, 7): the codes that clear the bits 0xfa but 0x02.
// Their numeric value is then bit 0 ('L' reads as '0', 'H' as '1').
constexpr bool is_01(uint8_t value) { return (value & 0xfa) == 0x02; }

}  // namespace rt::std_logic
