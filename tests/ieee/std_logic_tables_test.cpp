// The IEEE 1164 tables: cells typed from the standard's tables, and the laws that every cell obeys.
#include <gtest/gtest.h>

#include <string>

#include "ieee/std_logic_tables.h"

namespace {

using namespace rt::std_logic;

// The tables and the small functions over them are checked in two ways: single cells and complete
// value lists typed by hand, then loops over all nine codes for the laws that must hold
// everywhere. A mistyped cell that no hand-written case names can still break a law. The two text
// helpers only label failures.
constexpr char literal(uint8_t code) { return "UX01ZWLH-"[code]; }

// The braces list single characters, so codes 2 and 3 give the seven characters '0','1' with their
// quotes.
std::string cell_name(uint8_t a, uint8_t b) { return {'\'', literal(a), '\'', ',', '\'', literal(b), '\''}; }

TEST(StdLogicTables, CellsFromTheStandard)
{
    struct Case {
        // A reference, so the case indexes the real table and not a copy.
        const rt::std_logic::Table &table;
        const char *table_name;
        uint8_t a, b, expected;
    };
    const Case cases[] = {
        {resolution_table, "resolved", STD_0, STD_1, STD_X},
        {resolution_table, "resolved", STD_Z, STD_1, STD_1},
        {resolution_table, "resolved", STD_L, STD_H, STD_W},
        {resolution_table, "resolved", STD_W, STD_L, STD_W},
        {resolution_table, "resolved", STD_Z, STD_Z, STD_Z},
        {resolution_table, "resolved", STD_H, STD_Z, STD_H},
        {resolution_table, "resolved", STD_0, STD_L, STD_0},
        {resolution_table, "resolved", STD_DASH, STD_Z, STD_X},
        {resolution_table, "resolved", STD_DASH, STD_U, STD_U},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.table_name) + " " + cell_name(c.a, c.b));
        EXPECT_EQ(c.table[c.a][c.b], c.expected);
    }
}

TEST(StdLogicTables, NotAndToX01FromTheStandard)
{
    struct Case {
        uint8_t value, negation, x01;
    };
    // The weak levels count as their strong ones: 'L' negates to '1' and reads as '0'. 'U' stays
    // 'U' under negation but becomes 'X' in to_x01.
    const Case cases[] = {
        {STD_U, STD_U, STD_X}, {STD_X, STD_X, STD_X}, {STD_0, STD_1, STD_0},
        {STD_1, STD_0, STD_1}, {STD_Z, STD_X, STD_X}, {STD_W, STD_X, STD_X},
        {STD_L, STD_1, STD_0}, {STD_H, STD_0, STD_1}, {STD_DASH, STD_X, STD_X},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(1, literal(c.value)));
        EXPECT_EQ(logic_not(c.value), c.negation);
        EXPECT_EQ(to_x01(c.value), c.x01);
    }
}

// resolved is commutative and 'U' absorbs in it; only '0', '1', 'L', 'H' count as numeric digits.
TEST(StdLogicTables, Laws)
{
    for (uint8_t a = 0; a < value_count; ++a) {
        for (uint8_t b = 0; b < value_count; ++b) {
            SCOPED_TRACE(cell_name(a, b));
            // All 81 ordered pairs are visited, so a lopsided cell is reported from both sides.
            EXPECT_EQ(resolve(a, b), resolve(b, a));
        }
        SCOPED_TRACE(std::string(1, literal(a)));
        EXPECT_EQ(resolve(STD_U, a), STD_U);
        // The cast gives both branches of the conditional the type uint8_t.
        EXPECT_EQ(resolve(STD_Z, a), a == STD_DASH ? uint8_t{STD_X} : a);  // 'Z' is the neutral driver
        const bool digit = a == STD_0 || a == STD_1 || a == STD_L || a == STD_H;
        EXPECT_EQ(is_01(a), digit);
    }
}

}  // namespace
