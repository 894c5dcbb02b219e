// numeric_std "=" and "+" on unsigned operands, checked against plain integer arithmetic, with
// the warnings they print (or do not print) through the runtime's diagnostics.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "abi/rt_abi.h"
#include "command_line.h"
#include "kernel.h"
#include "runtime_context.h"

namespace {

using u128 = unsigned __int128;

const std::string metavalue_line =
    "numeric_std:1234:5:@0ms:(assertion warning): NUMERIC_STD.\"=\": metavalue detected, returning FALSE\n";
const std::string null_line =
    "numeric_std:1234:5:@0ms:(assertion warning): NUMERIC_STD.\"=\": null argument detected, returning FALSE\n";
const std::string truncated_line =
    "numeric_std:1234:5:@0ms:(assertion warning): NUMERIC_STD.TO_UNSIGNED: vector truncated\n";

std::string literals(const std::vector<uint8_t> &codes)
{
    std::string text;
    for (uint8_t c : codes)
        text += "UX01ZWLH-"[c];
    return text;
}

// An unsigned operand owning its data and bounds.
struct Operand {
    std::vector<uint8_t> data;
    rt_bounds bounds;
    rt_array array() const { return {const_cast<uint8_t *>(data.data()), &bounds}; }
};

// The digits of value as '0'/'1' codes, the most significant first, range length-1 downto 0.
// With weak set, every digit is written 'L'/'H' in place of '0'/'1' where the mask bit is set.
Operand unsigned_of(u128 value, uint32_t length, u128 weak = 0)
{
    Operand op{std::vector<uint8_t>(length), {static_cast<int32_t>(length) - 1, 0, RT_DIR_DOWNTO, length}};
    for (uint32_t k = 0; k < length; ++k) {
        const uint32_t bit = length - 1 - k;
        const bool one = (value >> bit) & 1;
        const bool is_weak = (weak >> bit) & 1;
        op.data[k] = is_weak ? (one ? STD_H : STD_L) : (one ? STD_1 : STD_0);
    }
    return op;
}

// An operand written as literal characters, leftmost first, with an ascending range from 0.
Operand text_operand(const std::string &text)
{
    Operand op{{}, {0, static_cast<int32_t>(text.size()) - 1, RT_DIR_TO, static_cast<uint32_t>(text.size())}};
    for (char c : text)
        op.data.push_back(static_cast<uint8_t>(std::string("UX01ZWLH-").find(c)));
    return op;
}

u128 low_bits(uint32_t length) { return length >= 128 ? ~u128{0} : (u128{1} << length) - 1; }

u128 random_value(std::mt19937_64 &rng, uint32_t length)
{
    const u128 value = (u128{rng()} << 64) | rng();
    return value & low_bits(length);
}

struct Sum {
    std::vector<uint8_t> data;
    rt_bounds bounds;
};

// Calls "+" between a mark and its release, as the model does, and copies the result out.
Sum add(const Operand &left, int32_t right)
{
    const uint64_t mark = __rt_stack2_mark();
    const rt_array l = left.array();
    rt_array result{};
    ieee__numeric_std__OPPlO3(&result, &l, right);
    // The result's data and bounds were taken from the secondary stack.
    EXPECT_GE(rt::stack2().mark(), mark + sizeof(rt_bounds) + left.bounds.length);
    Sum sum{{}, *result.bounds};
    const auto *data = static_cast<const uint8_t *>(result.base);
    sum.data.assign(data, data + result.bounds->length);
    __rt_stack2_release(mark);
    return sum;
}

bool equal(const Operand &left, const Operand &right)
{
    const rt_array l = left.array(), r = right.array();
    return ieee__numeric_std__OPEqO1(&l, &r) != 0;
}

class NumericStd : public testing::Test {
protected:
    void use_options(const rt::RunOptions &options)
    {
        m_kernel.reset();
        m_kernel = std::make_unique<rt::Kernel>(options);
    }

private:
    std::unique_ptr<rt::Kernel> m_kernel = std::make_unique<rt::Kernel>(rt::RunOptions{});
};

void expect_sum(const Operand &left, int32_t right, u128 expected)
{
    const uint32_t n = left.bounds.length;
    const Sum sum = add(left, right);
    EXPECT_EQ(literals(sum.data), literals(unsigned_of(expected & low_bits(n), n).data));
    EXPECT_EQ(sum.bounds.left, static_cast<int32_t>(n) - 1);
    EXPECT_EQ(sum.bounds.right, 0);
    EXPECT_EQ(sum.bounds.dir, RT_DIR_DOWNTO);
    EXPECT_EQ(sum.bounds.length, n);
}

TEST_F(NumericStd, PlusOn28BitsMatchesIntegers)
{
    constexpr uint32_t n = 28;
    constexpr uint64_t top = (uint64_t{1} << n) - 1;
    struct Case {
        uint64_t value;
        int32_t right;
    };
    std::vector<Case> cases = {
        {0, 1}, {1, 1}, {7, 1}, {12000, 1}, {36001, 1}, {0x7ffffff, 1}, {0x8000000, 1},
        {top - 1, 1}, {top, 1}, {top, 0}, {0, 0}, {top, static_cast<int32_t>(top)},
        {0x5555555, 0x2aaaaab}, {top - 5, 10},
    };
    std::mt19937_64 rng(28);
    for (int i = 0; i < 20000; ++i)
        cases.push_back({rng() & top, i % 2 ? 1 : static_cast<int32_t>(rng() & top)});

    testing::internal::CaptureStdout();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " + " + std::to_string(c.right));
        expect_sum(unsigned_of(c.value, n), c.right, u128{c.value} + static_cast<uint32_t>(c.right));
        if (testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Every length from 1 to 128 elements, across the word boundaries of the data.
TEST_F(NumericStd, PlusOnAnyLengthMatchesIntegers)
{
    std::mt19937_64 rng(1076);
    testing::internal::CaptureStdout();
    for (uint32_t n = 1; n <= 128; ++n) {
        const uint32_t max_right = n < 31 ? static_cast<uint32_t>(low_bits(n)) : INT32_MAX;
        const u128 all_ones = low_bits(n);
        std::vector<std::pair<u128, uint32_t>> cases = {
            {0, 0}, {0, 1}, {all_ones, 1}, {all_ones, max_right}, {all_ones - 1, 1}, {all_ones >> 1, 1}};
        for (int i = 0; i < 200; ++i)
            cases.push_back({random_value(rng, n), static_cast<uint32_t>(rng() % (u128{max_right} + 1))});
        for (const auto &[value, right] : cases) {
            SCOPED_TRACE("length " + std::to_string(n) + ", right " + std::to_string(right));
            expect_sum(unsigned_of(value, n), static_cast<int32_t>(right), value + right);
        }
        if (testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(NumericStd, PlusReadsLAndHAsDigits)
{
    std::mt19937_64 rng(1164);
    for (uint32_t n : {5u, 28u, 64u, 70u}) {
        for (int i = 0; i < 100; ++i) {
            const u128 value = random_value(rng, n);
            const u128 weak = random_value(rng, n);
            SCOPED_TRACE("length " + std::to_string(n) + " operand " + literals(unsigned_of(value, n, weak).data));
            // The sum holds only '0' and '1': the expected operand has no weak digit.
            expect_sum(unsigned_of(value, n, weak), 3, value + 3);
        }
    }
}

TEST_F(NumericStd, PlusWithMetavalueGivesAllXWithoutWarning)
{
    struct Case {
        uint32_t length;
        uint32_t position;  // storage position of the metavalue
        uint8_t code;
    };
    std::vector<Case> cases;
    for (uint8_t code : {STD_U, STD_X, STD_Z, STD_W, STD_DASH})
        for (uint32_t length : {1u, 9u, 28u, 64u, 100u})
            for (uint32_t position : {0u, length / 2, length - 1})
                cases.push_back({length, position, code});

    testing::internal::CaptureStdout();
    for (const Case &c : cases) {
        Operand left = unsigned_of(0x123456789abcdefULL & low_bits(c.length), c.length, ~u128{0} / 3);
        left.data[c.position] = c.code;
        SCOPED_TRACE("operand " + literals(left.data));
        const Sum sum = add(left, 1);
        EXPECT_EQ(literals(sum.data), std::string(c.length, 'X'));
        EXPECT_EQ(sum.bounds.left, static_cast<int32_t>(c.length) - 1);
        EXPECT_EQ(sum.bounds.right, 0);
        EXPECT_EQ(sum.bounds.dir, RT_DIR_DOWNTO);
        EXPECT_EQ(sum.bounds.length, c.length);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Small addends on values ending in a run of '1's of every length up to twelve and the whole
// operand: the carry stops inside the eight rightmost digits, just at their edge or beyond it.
TEST_F(NumericStd, PlusCarriesOutOfTheRightmostDigits)
{
    std::mt19937_64 rng(256);
    testing::internal::CaptureStdout();
    for (uint32_t n : {8u, 9u, 15u, 16u, 17u, 27u, 28u, 29u, 63u, 64u, 65u, 100u}) {
        std::vector<uint32_t> runs = {n};
        for (uint32_t run = 0; run <= 12 && run < n; ++run)
            runs.push_back(run);
        for (uint32_t run : runs) {
            // Random leading digits, a '0', then run digits '1'.
            u128 value = random_value(rng, n) & ~low_bits(run + 1) & low_bits(n);
            value |= low_bits(run);
            for (uint32_t right : {0u, 1u, 2u, 3u, 127u, 128u, 254u, 255u, 256u, 257u, 65535u}) {
                if (n < 32 && (right >> n) != 0)
                    continue;  // truncated, which another test checks
                SCOPED_TRACE("length " + std::to_string(n) + ", run " + std::to_string(run) +
                             ", right " + std::to_string(right));
                expect_sum(unsigned_of(value, n), static_cast<int32_t>(right), value + right);
            }
        }
        if (testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// One 'L' or 'H' or one metavalue at each storage position in turn, on both sides of every word
// boundary of the data.
TEST_F(NumericStd, PlusSeesOneOddDigitAnywhere)
{
    std::mt19937_64 rng(1993);
    testing::internal::CaptureStdout();
    for (uint32_t n : {8u, 9u, 16u, 17u, 28u, 65u}) {
        for (uint32_t position = 0; position < n; ++position) {
            const u128 value = random_value(rng, n);
            const u128 weak = u128{1} << (n - 1 - position);
            SCOPED_TRACE("operand " + literals(unsigned_of(value, n, weak).data));
            for (int32_t right : {1, 200})
                expect_sum(unsigned_of(value, n, weak), right, value + static_cast<uint32_t>(right));
            for (uint8_t code : {STD_U, STD_X, STD_Z, STD_W, STD_DASH}) {
                Operand left = unsigned_of(value, n);
                left.data[position] = code;
                EXPECT_EQ(literals(add(left, 1).data), std::string(n, 'X'));
            }
        }
        if (testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(NumericStd, PlusOnNullOperandGivesNullResult)
{
    const Operand left{{}, {0, -1, RT_DIR_TO, 0}};
    testing::internal::CaptureStdout();
    const Sum sum = add(left, 5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(sum.bounds.length, 0u);
}

// The natural is converted to left's length first; digits that do not fit are dropped, with
// the conversion's warning.
TEST_F(NumericStd, PlusWithNaturalTooWideWarnsTruncation)
{
    struct Case {
        uint32_t length;
        uint64_t value;
        int32_t right;
        bool warns;
    };
    const Case cases[] = {
        {4, 3, 17, true},          // 17 reads as 1
        {4, 3, 15, false},
        {4, 0, 16, true},
        {28, 1, 1 << 28, true},
        {28, 1, (1 << 28) - 1, false},
        {30, 2, INT32_MAX, true},
        {31, 2, INT32_MAX, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.length) + " bits: " + std::to_string(c.value) + " + " +
                     std::to_string(c.right));
        testing::internal::CaptureStdout();
        expect_sum(unsigned_of(c.value, c.length), c.right, u128{c.value} + static_cast<uint32_t>(c.right));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warns ? truncated_line : "");
    }
}

TEST_F(NumericStd, EqualMatchesIntegers)
{
    struct Case {
        u128 left;
        uint32_t left_length;
        u128 right;
        uint32_t right_length;
    };
    std::vector<Case> cases = {
        {0, 1, 0, 1}, {1, 1, 0, 1}, {0x0fffffff, 28, 0x0fffffff, 28}, {0x0ffffffe, 28, 0x0fffffff, 28},
        {5, 3, 5, 28}, {5, 28, 5, 3}, {5, 4, 13, 4}, {12000, 28, 12000, 100}, {12000, 100, 12000, 17},
        {u128{1} << 99, 100, 0, 28}, {0, 28, u128{1} << 99, 100}, {1, 64, 1, 65}, {u128{1} << 64, 65, 0, 64},
    };
    std::mt19937_64 rng(3);
    for (int i = 0; i < 5000; ++i) {
        const uint32_t ln = 1 + rng() % 100, rn = 1 + rng() % 100;
        const u128 l = random_value(rng, ln);
        // Half the cases compare a value with itself (reduced to the shorter length).
        const u128 r = i % 2 ? random_value(rng, rn) : l & low_bits(std::min(ln, rn));
        cases.push_back({l & (i % 2 ? low_bits(ln) : low_bits(std::min(ln, rn))), ln, r, rn});
    }
    testing::internal::CaptureStdout();
    for (const Case &c : cases) {
        const Operand l = unsigned_of(c.left, c.left_length), r = unsigned_of(c.right, c.right_length);
        SCOPED_TRACE(literals(l.data) + " = " + literals(r.data));
        EXPECT_EQ(equal(l, r), c.left == c.right);
        if (testing::Test::HasFailure())
            break;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// Operands of one length that are the same number but for one storage position: a different
// digit there, the same digit written 'L' or 'H' on either side, or a metavalue on either side.
TEST_F(NumericStd, EqualOnOneLengthChecksEveryPosition)
{
    struct Case {
        const char *what;
        bool left_side;     // the odd digit is in left (else in right)
        uint8_t code;       // what replaces the digit; 0xff: the other digit
        bool expected;
        bool warns;
    };
    const Case cases[] = {
        {"other digit", true, 0xff, false, false},
        {"weak in left", true, STD_L, true, false},
        {"weak in right", false, STD_L, true, false},
        {"U in left", true, STD_U, false, true},
        {"X in right", false, STD_X, false, true},
        {"Z in left", true, STD_Z, false, true},
        {"W in right", false, STD_W, false, true},
        {"- in left", true, STD_DASH, false, true},
    };
    std::mt19937_64 rng(76);
    for (uint32_t n : {8u, 9u, 16u, 17u, 28u, 65u}) {
        for (uint32_t position = 0; position < n; ++position) {
            const u128 value = random_value(rng, n);
            for (const Case &c : cases) {
                Operand left = unsigned_of(value, n), right = unsigned_of(value, n);
                uint8_t &digit = (c.left_side ? left : right).data[position];
                if (c.code == 0xff)
                    digit = digit == STD_0 ? STD_1 : STD_0;
                else if (c.code == STD_L)
                    digit = digit == STD_0 ? STD_L : STD_H;
                else
                    digit = c.code;
                SCOPED_TRACE(std::string(c.what) + ": " + literals(left.data) + " = " + literals(right.data));
                testing::internal::CaptureStdout();
                EXPECT_EQ(equal(left, right), c.expected);
                EXPECT_EQ(testing::internal::GetCapturedStdout(), c.warns ? metavalue_line : "");
            }
            SCOPED_TRACE(literals(unsigned_of(value, n).data));
            EXPECT_TRUE(equal(unsigned_of(value, n), unsigned_of(value, n)));
        }
        if (testing::Test::HasFailure())
            break;
    }
}

TEST_F(NumericStd, EqualReadsLAndHAsDigits)
{
    struct Case {
        std::string left, right;
        bool expected;
    };
    const Case cases[] = {
        {std::string(28, 'H'), std::string(28, '1'), true},  // the counter's all-ones test
        {"HHHHHHHHHHHHHHHHHHHHHHHHHHH1", std::string(28, '1'), true},
        {"HHHHHHHHHHHHHHHHHHHHHHHHHHHL", std::string(28, '1'), false},
        {"L1L0", "0H0L", true},
        {"LLLL1", "H", true},
        {"H0000", "0", false},
    };
    testing::internal::CaptureStdout();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        EXPECT_EQ(equal(text_operand(c.left), text_operand(c.right)), c.expected);
        EXPECT_EQ(equal(text_operand(c.right), text_operand(c.left)), c.expected);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// One warning per call, wherever the metavalue stands, even where the numbers differ anyway.
TEST_F(NumericStd, EqualWithMetavalueWarnsAndIsFalse)
{
    struct Case {
        std::string left, right;
    };
    const Case cases[] = {
        {std::string(28, 'U'), std::string(28, '1')},
        {"000000000000000000000000000X", std::string(28, '1')},
        {"0000000000000000000000000001", "-000000000000000000000000001"},
        {"Z1", "01"},
        {"W", "0"},
        {"U0101", "101"},                                // in the longer one's extra digits
        {"1", "000000000000000000000000000000000000000000000000000000000000000000000000U1"},
        {"0101", "ZXWU"},
        {"1", "0X"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.left + " = " + c.right);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(equal(text_operand(c.left), text_operand(c.right)));
        EXPECT_FALSE(equal(text_operand(c.right), text_operand(c.left)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), metavalue_line + metavalue_line);
    }
}

TEST_F(NumericStd, EqualWithNullArgumentWarnsAndIsFalse)
{
    struct Case {
        std::string left, right;
    };
    const Case cases[] = {{"", "0"}, {"0", ""}, {"", ""}, {"", "X"}, {"U", ""}};
    for (const Case &c : cases) {
        SCOPED_TRACE("\"" + c.left + "\" = \"" + c.right + "\"");
        testing::internal::CaptureStdout();
        EXPECT_FALSE(equal(text_operand(c.left), text_operand(c.right)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), null_line);
    }
}

// --ieee-asserts=disable silences every warning of the package, and disable-at-0 those given
// at time 0; the results stay the same.
TEST_F(NumericStd, WarningsFollowIeeeAssertsOption)
{
    struct Case {
        rt::IeeeAsserts setting;
        bool prints;
    };
    const Case cases[] = {
        {rt::IeeeAsserts::enable, true},
        {rt::IeeeAsserts::disable, false},
        {rt::IeeeAsserts::disable_at_0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(static_cast<int>(c.setting));
        rt::RunOptions options;
        options.ieee_asserts = c.setting;
        use_options(options);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(equal(text_operand("0X1"), text_operand("001")));
        EXPECT_FALSE(equal(text_operand(""), text_operand("001")));
        expect_sum(unsigned_of(3, 4), 17, 20);
        const std::string expected = metavalue_line + null_line + truncated_line;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.prints ? expected : "");
    }
}

}  // namespace
