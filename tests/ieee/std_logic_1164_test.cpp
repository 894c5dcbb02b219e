// The entry points of std_logic_1164 that the model calls: resolved, rising_edge, "not" and the
// predefined "=" of std_logic_vector.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "abi/rt_abi.h"

namespace {

// The entry points are called directly with hand-built arguments and without a kernel: driver
// bytes for resolved, a bare rt_signal for rising_edge, single codes for "not" and rt_array pairs
// for "=". Case tables hold the telling values, and loops over the codes 0 to value_count - 1
// cover resolved with three drivers, rising_edge and "not" completely. The text helpers translate
// between codes and literals for failure traces and for readable operands.
constexpr int value_count = 9;
// The code is the index: 2 gives '0' and 8 gives '-'. A code must stay below value_count, since 9
// would already read the closing null of the string.
constexpr char literal(uint8_t code) { return "UX01ZWLH-"[code]; }

std::string literals(const std::vector<uint8_t> &codes)
{
    std::string text;
    for (uint8_t c : codes)
        text += literal(c);
    return text;
}

// An empty vector passes a count of 0 and a data pointer that may be null, so the callee must go
// by the count.
uint8_t resolve(const std::vector<uint8_t> &drivers)
{
    return ieee__std_logic_1164__resolved_RESOLV(nullptr, drivers.data(),
                                                 static_cast<uint32_t>(drivers.size()));
}

TEST(Resolved, DriverCounts)
{
    struct Case {
        std::vector<uint8_t> drivers;
        uint8_t expected;
    };
    // With several drivers the expected value is what resolving pair by pair gives: in "ZL1", 'Z'
    // with 'L' is 'L', and 'L' with '1' is '1'.
    const Case cases[] = {
        {{}, STD_Z},
        {{STD_DASH}, STD_DASH},  // one driver is its own value, even where the table says 'X'
        {{STD_W}, STD_W},
        {{STD_U}, STD_U},
        {{STD_0, STD_1}, STD_X},
        {{STD_Z, STD_H}, STD_H},
        {{STD_L, STD_H}, STD_W},
        {{STD_Z, STD_Z, STD_Z}, STD_Z},
        {{STD_Z, STD_L, STD_Z, STD_L}, STD_L},
        {{STD_Z, STD_L, STD_1}, STD_1},
        {{STD_H, STD_L, STD_0}, STD_0},
        {{STD_1, STD_1, STD_X, STD_1}, STD_X},
        {{STD_DASH, STD_Z}, STD_X},
        {{STD_1, STD_0, STD_U}, STD_U},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("drivers \"" + literals(c.drivers) + "\"");
        EXPECT_EQ(resolve(c.drivers), c.expected);
    }
}

// The result does not depend on the order of the drivers, and one 'U' makes it 'U'.
TEST(Resolved, OrderFreeAndUAbsorbing)
{
    for (uint8_t a = 0; a < value_count; ++a) {
        for (uint8_t b = 0; b < value_count; ++b) {
            for (uint8_t c = 0; c < value_count; ++c) {
                std::vector<uint8_t> drivers = {a, b, c};
                SCOPED_TRACE("drivers \"" + literals(drivers) + "\"");
                // std::next_permutation steps upwards and stops after the highest order, so an
                // unsorted start would leave out the orders below it.
                std::sort(drivers.begin(), drivers.end());
                const uint8_t first = resolve(drivers);
                // Equal drivers give fewer orders: {2, 2, 3} has three, and {2, 2, 2} has one, for
                // which the loop body does not run.
                while (std::next_permutation(drivers.begin(), drivers.end())) {
                    ASSERT_EQ(resolve(drivers), first) << "order \"" << literals(drivers) << "\"";
                }
                // a, b and c still hold the chosen codes; only the copy in drivers was reordered.
                if (a == STD_U || b == STD_U || c == STD_U) {
                    EXPECT_EQ(first, STD_U);
                }
            }
        }
    }
}

testing::Message edge_row(uint8_t last, uint8_t value, uint8_t event)
{
    // The event is widened to int because a uint8_t would be streamed as a character, and codes 0
    // and 1 are unprintable.
    return testing::Message() << "last '" << literal(last) << "' value '" << literal(value) << "' event "
                              << int{event};
}

TEST(RisingEdge, TruthTable)
{
    struct Case {
        uint8_t last, value, event;
        bool expected;
    };
    const Case cases[] = {
        {STD_0, STD_1, 1, true},
        {STD_L, STD_H, 1, true},
        {STD_0, STD_H, 1, true},
        {STD_L, STD_1, 1, true},
        {STD_0, STD_1, 0, false},  // no event in this cycle
        {STD_U, STD_1, 1, false},
        {STD_X, STD_1, 1, false},
        {STD_Z, STD_1, 1, false},
        {STD_W, STD_H, 1, false},
        {STD_DASH, STD_1, 1, false},
        {STD_1, STD_0, 1, false},  // falling edge
        {STD_H, STD_L, 1, false},
        {STD_0, STD_X, 1, false},
        {STD_0, STD_Z, 1, false},
        {STD_0, STD_U, 1, false},
        {STD_1, STD_1, 1, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(edge_row(c.last, c.value, c.event));
        rt_signal sig{};
        sig.last_value.e8 = c.last;
        // AllCombinations leaves this field zero and expects the same answers, so the new value
        // must be taken from the argument.
        sig.driving_value.e8 = c.value;
        sig.event = c.event;
        EXPECT_EQ(ieee__std_logic_1164__rising_edge(c.value, &sig), c.expected ? 1 : 0);
    }
}

// Over every (last, value, event): true exactly for an event from {'0','L'} to {'1','H'}.
TEST(RisingEdge, AllCombinations)
{
    const auto reads_0 = [](uint8_t v) { return v == STD_0 || v == STD_L; };
    const auto reads_1 = [](uint8_t v) { return v == STD_1 || v == STD_H; };
    for (uint8_t last = 0; last < value_count; ++last)
        for (uint8_t value = 0; value < value_count; ++value)
            for (uint8_t event = 0; event < 2; ++event) {
                SCOPED_TRACE(edge_row(last, value, event));
                rt_signal sig{};
                // On a little-endian machine e8 is the lowest byte of raw, so the code survives
                // while the other seven bytes are all ones.
                sig.last_value.raw = 0xffffffffffffff00u | last;  // only the byte counts
                sig.event = event;
                // Of the 9 * 9 * 2 = 162 combinations, 2 * 2 * 1 = 4 are true.
                const bool expected = event != 0 && reads_0(last) && reads_1(value);
                EXPECT_EQ(ieee__std_logic_1164__rising_edge(value, &sig), expected ? 1 : 0);
            }
}

TEST(Not, EveryValue)
{
    // The position is the code of the operand: index 6, 'L', holds '1' and index 7, 'H', holds
    // '0'.
    const std::string negations = "UX10XX10X";  // of U X 0 1 Z W L H -
    for (uint8_t v = 0; v < value_count; ++v) {
        SCOPED_TRACE(std::string(1, literal(v)));
        EXPECT_EQ(literal(ieee__std_logic_1164__notO1(v)), negations[v]);
    }
}

// The inverse of literal: "0H" becomes {2, 7}. A character outside the nine gives npos, cut down
// to 255, so the case strings must keep to those literals.
std::vector<uint8_t> codes_of(const std::string &text)
{
    std::vector<uint8_t> codes;
    for (char c : text)
        codes.push_back(static_cast<uint8_t>(std::string("UX01ZWLH-").find(c)));
    return codes;
}

TEST(StdLogicVectorEq, CodesAndLengthsOnly)
{
    struct Case {
        std::string left, right;
        rt_bounds left_bounds, right_bounds;
        bool expected;
    };
    // The fields are left, right, direction and length, and the length has to fit the range by
    // hand: 3 downto 0 has 3 - 0 + 1 = 4 elements. It must also match the string of the case,
    // since it alone tells how many codes there are.
    constexpr rt_bounds down4 = {3, 0, RT_DIR_DOWNTO, 4};
    constexpr rt_bounds up4 = {0, 3, RT_DIR_TO, 4};
    constexpr rt_bounds up5 = {0, 4, RT_DIR_TO, 5};
    // Both null ranges have length 0, though their bounds and directions differ, so two empty
    // operands must compare equal.
    constexpr rt_bounds null_range = {0, -1, RT_DIR_TO, 0};
    constexpr rt_bounds other_null = {5, 6, RT_DIR_DOWNTO, 0};
    const Case cases[] = {
        {"0110", "0110", down4, up4, true},     // directions and bounds are not compared
        {"UXZ-", "UXZ-", down4, down4, true},   // metavalues are codes like any other
        {"0110", "0111", down4, up4, false},
        {"1110", "0110", down4, up4, false},    // the first position counts too
        {"0H10", "0110", down4, up4, false},    // 'H' is not '1'
        {"0110", "0L10", down4, up4, false},    // 'L' is not '0'
        {"X110", "-110", down4, up4, false},
        {"0110", "00110", down4, up5, false},   // same number, different lengths
        {"01100", "0110", up5, down4, false},
        {"", "", null_range, other_null, true},
        {"", "0", null_range, {0, 0, RT_DIR_TO, 1}, false},
        {"1", "H", {0, 0, RT_DIR_TO, 1}, {7, 7, RT_DIR_DOWNTO, 1}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("\"" + c.left + "\" = \"" + c.right + "\"");
        // The vectors must live until both calls are done, because the rt_array values only point
        // to their bytes and to the bounds in c.
        const std::vector<uint8_t> l = codes_of(c.left), r = codes_of(c.right);
        const rt_array left = {const_cast<uint8_t *>(l.data()), &c.left_bounds};
        const rt_array right = {const_cast<uint8_t *>(r.data()), &c.right_bounds};
        EXPECT_EQ(ieee__std_logic_1164__std_logic_vector_EQ(&left, &right), c.expected ? 1 : 0);
        // The operands are swapped to catch a length taken from one side only, as with "" against
        // "0".
        EXPECT_EQ(ieee__std_logic_1164__std_logic_vector_EQ(&right, &left), c.expected ? 1 : 0);
    }
}

}  // namespace
