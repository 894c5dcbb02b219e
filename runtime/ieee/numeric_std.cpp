// The package numeric_std compiled for the runtime: its type information, its elaboration and
// the unsigned "=" and "+", which run on the simulator's hot path.
#include "ieee/numeric_std.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <new>

#include "diagnostics.h"
#include "sim_services.h"
#include "runtime_context.h"

namespace {

/* Word-at-a-time element tests. Eight elements are loaded as one little-endian word, the
 * leftmost element in the low byte:
 *   1. an element is '0', '1', 'L' or 'H' exactly when (code & 0xfa) == 0x02, so a word holds
 *      a metavalue exactly when ((w & 0xfa..fa) ^ 0x02..02) != 0;
 *   2. an element is '0' or '1' exactly when (code & 0xfe) == 0x02: the fast paths take only
 *      such words and leave every other operand to the general code;
 *   3. the numeric value of a valid element is bit 0 of its code;
 *   4. a run of n >= 8 elements ends with the word at n - 8, which may overlap the word before
 *      it: the tests only OR into accumulators, so an element seen twice changes nothing. */
static_assert(std::endian::native == std::endian::little);

constexpr uint64_t byte_ones = 0x0101010101010101;
constexpr uint64_t class_mask = 0xfafafafafafafafa;
constexpr uint64_t binary_mask = 0xfefefefefefefefe;
constexpr uint64_t class_01 = 0x0202020202020202;

uint64_t load_word(const uint8_t *p)
{
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

void store_word(uint8_t *p, uint64_t word) { std::memcpy(p, &word, sizeof word); }

// Nonzero when one of the bytes is a metavalue.
constexpr uint64_t metavalue_bits(uint64_t word) { return (word & class_mask) ^ class_01; }
constexpr uint64_t metavalue_bits(uint8_t code) { return (code & 0xfau) ^ 0x02u; }

// Nonzero when one of the bytes is neither '0' nor '1' (a metavalue, 'L' or 'H').
constexpr uint64_t non_binary_bits(uint64_t word) { return (word & binary_mask) ^ class_01; }

// The value bits of eight elements as one byte, the leftmost element the most significant bit.
// The product places byte j's bit 0 at bit 63 - j and no two partial products meet there.
constexpr uint64_t gather_bits(uint64_t word)
{
    return ((word & byte_ones) * 0x8040201008040201) >> 56;
}

// The inverse of gather_bits, as the codes '0' and '1'.
constexpr uint64_t spread_bits(uint64_t byte)
{
    const uint64_t selected = (byte * byte_ones) & 0x0102040810204080;  // byte j keeps bit 7 - j
    const uint64_t bits = ((selected + 0x7f7f7f7f7f7f7f7f) >> 7) & byte_ones;
    return bits + class_01;
}

// One element as a word whose seven other elements are '0', which no test notices.
constexpr uint64_t widen(uint8_t code) { return (class_01 & ~uint64_t{0xff}) | code; }

// What a scan of the operands of "=" has seen so far.
struct Scan {
    uint64_t meta = 0;    // nonzero: some element is a metavalue
    uint64_t differ = 0;  // nonzero: the numbers differ (if no element is a metavalue)
};

constexpr Scan operator|(Scan a, Scan b) { return {a.meta | b.meta, a.differ | b.differ}; }

// Position-by-position comparison of n >= 1 elements.
Scan compare_digits(const uint8_t *left, const uint8_t *right, size_t n)
{
    Scan scan;
    const auto compare = [&scan](uint64_t a, uint64_t b) {
        scan.meta |= metavalue_bits(a) | metavalue_bits(b);
        scan.differ |= (a ^ b) & byte_ones;
    };
    if (n >= 8) {
        for (size_t k = 0; k + 8 < n; k += 8)
            compare(load_word(left + k), load_word(right + k));
        compare(load_word(left + n - 8), load_word(right + n - 8));
    } else {
        for (size_t k = 0; k < n; ++k)
            compare(widen(left[k]), widen(right[k]));
    }
    return scan;
}

// The leading elements of the longer operand, which the shorter one's zero extension meets.
Scan compare_with_zeros(const uint8_t *data, size_t n)
{
    Scan scan;
    const auto check = [&scan](uint64_t a) {
        scan.meta |= metavalue_bits(a);
        scan.differ |= a & byte_ones;
    };
    if (n >= 8) {
        for (size_t k = 0; k + 8 < n; k += 8)
            check(load_word(data + k));
        check(load_word(data + n - 8));
    } else {
        for (size_t k = 0; k < n; ++k)
            check(widen(data[k]));
    }
    return scan;
}

void assertion_warning(rt::NumericStdWarning warning)
{
    if (rt::ieee_asserts_enabled())
        rt::report_numeric_std_warning(warning, rt::current_time());
}

// Sum of 8 <= n <= 64 elements: the value fits one word. Returns false on a metavalue.
bool add_narrow(uint8_t *sum, const uint8_t *left, size_t n, uint32_t right)
{
    assert(n >= 8 && n <= 64);
    const size_t whole = n - n % 8;   // elements of the whole words from the left
    const size_t rest = n - whole;    // elements after them, read from the overlapping last word
    uint64_t value = 0;
    uint64_t meta = 0;
    for (size_t k = 0; k < whole; k += 8) {
        const uint64_t word = load_word(left + k);
        meta |= metavalue_bits(word);
        value = (value << 8) | gather_bits(word);
    }
    if (rest != 0) {
        const uint64_t word = load_word(left + n - 8);
        meta |= metavalue_bits(word);
        value = (value << rest) | (gather_bits(word) & ((1u << rest) - 1));
    }
    if (meta != 0)
        return false;
    // Writing back only the n lowest bits reduces modulo 2^n. The overlapping last word is
    // written first; the whole word before it then rewrites the shared bytes with the same codes.
    uint64_t total = value + right;
    if (rest != 0) {
        store_word(sum + n - 8, spread_bits(total & 0xffu));
        total >>= rest;
    }
    for (size_t k = whole; k > 0; k -= 8) {
        store_word(sum + k - 8, spread_bits(total & 0xffu));
        total >>= 8;
    }
    return true;
}

// Sum of any length: ripple carry from the rightmost element.
bool add_ripple(uint8_t *sum, const uint8_t *left, size_t n, uint32_t right)
{
    uint64_t meta = 0;
    for (size_t k = 0; k < n; ++k)
        meta |= metavalue_bits(left[k]);
    if (meta != 0)
        return false;
    unsigned carry = 0;
    for (size_t k = n; k-- > 0;) {
        const unsigned bit_sum = (left[k] & 1u) + (right & 1u) + carry;
        sum[k] = static_cast<uint8_t>(STD_0 + (bit_sum & 1u));
        carry = bit_sum >> 1;
        right >>= 1;
    }
    return true;
}

// What the fast path of "=" found: undecided when an element is neither '0' nor '1'.
enum class Verdict { equal, differ, undecided };

// "=" of two operands of the same length n >= 8 whose elements are all '0' or '1': the numbers
// are equal exactly when the codes are. Any other element leaves the answer to the general code.
[[gnu::always_inline]] inline Verdict equal_binary(const uint8_t *left, const uint8_t *right,
                                                   size_t n)
{
    uint64_t other = 0;
    uint64_t differ = 0;
    const auto compare = [&](size_t k) {
        const uint64_t a = load_word(left + k);
        const uint64_t b = load_word(right + k);
        other |= non_binary_bits(a) | non_binary_bits(b);
        differ |= a ^ b;
    };
    for (size_t k = 0; k + 8 < n; k += 8)
        compare(k);
    compare(n - 8);
    if (other != 0)
        return Verdict::undecided;
    return differ == 0 ? Verdict::equal : Verdict::differ;
}

/* "+" of an operand of n >= 8 elements, all '0' or '1', and right < 256, when the carry stays
 * within the eight rightmost elements (for right = 1: unless all eight are '1'):
 *   1. the leading n - 8 elements are copied unchanged, a word at a time from the left; the last
 *      copied word may reach into the rightmost eight, which are written after it;
 *   2. the rightmost word is byte-reversed, so that the rightmost element is its low byte, and
 *      OR-ed with 0xfe..fe: every byte is then 0xfe or 0xff, and a carry out of an element's
 *      value bit ripples through the seven bits above it into the next element's. One integer
 *      addition of right, spread one bit per byte, thus adds the eight elements;
 *   3. a carry out of the top byte reaches the ninth element from the right: the function then
 *      returns false and the general code computes the sum, as it does for any other element. */
[[gnu::always_inline]] inline bool add_binary_low_word(uint8_t *sum, const uint8_t *left, size_t n,
                                                       uint32_t right)
{
    assert(n >= 8 && right <= 0xff);
    uint64_t other = 0;
    for (size_t k = 0; k + 8 < n; k += 8) {
        const uint64_t word = load_word(left + k);
        other |= non_binary_bits(word);
        store_word(sum + k, word);
    }
    const uint64_t low = load_word(left + n - 8);
    other |= non_binary_bits(low);
    // right's bit j at bit 8j: spread_bits puts it in byte 7 - j, the byte reversal in byte j.
    const uint64_t addend = __builtin_bswap64(spread_bits(right) & byte_ones);
    const uint64_t filled = __builtin_bswap64(low) | binary_mask;
    uint64_t total;
    const bool carry = __builtin_add_overflow(filled, addend, &total);
    if ((other != 0) | carry)
        return false;
    store_word(sum + n - 8, __builtin_bswap64((total & byte_ones) | class_01));
    return true;
}

// "=" of any two operands, by the general rules.
[[gnu::noinline]] bool equal_general(const rt_array &left, const rt_array &right)
{
    const size_t left_length = left.bounds->length;
    const size_t right_length = right.bounds->length;
    if (left_length == 0 || right_length == 0) {
        assertion_warning(rt::NumericStdWarning::equal_null_argument);
        return false;
    }
    const auto l = static_cast<const uint8_t *>(left.base);
    const auto r = static_cast<const uint8_t *>(right.base);

    // The operands meet at their right ends; the longer one's extra leading elements must be 0.
    Scan scan;
    if (left_length == right_length) {
        scan = compare_digits(l, r, left_length);
    } else if (left_length > right_length) {
        const size_t extra = left_length - right_length;
        scan = compare_with_zeros(l, extra) | compare_digits(l + extra, r, right_length);
    } else {
        const size_t extra = right_length - left_length;
        scan = compare_with_zeros(r, extra) | compare_digits(l, r + extra, left_length);
    }
    if (scan.meta != 0) {
        assertion_warning(rt::NumericStdWarning::equal_metavalue);
        return false;
    }
    return scan.differ == 0;
}

// The n >= 1 elements of left + right, or all 'X' on a metavalue, by the general rules.
[[gnu::noinline]] void add_general(uint8_t *sum, const uint8_t *left, size_t n, uint32_t right)
{
    const bool valid = n >= 8 && n <= 64 ? add_narrow(sum, left, n, right)
                                         : add_ripple(sum, left, n, right);
    if (!valid)
        std::memset(sum, STD_X, n);
}

}  // namespace

namespace rt::numeric_std {

bool equal(const rt_array &left, const rt_array &right)
{
    const uint32_t length = left.bounds->length;
    if (length >= 8 && length == right.bounds->length) {
        const Verdict verdict = equal_binary(static_cast<const uint8_t *>(left.base),
                                             static_cast<const uint8_t *>(right.base), length);
        if (verdict != Verdict::undecided)
            return verdict == Verdict::equal;
    }
    return equal_general(left, right);
}

void add(rt_array &result, const rt_array &left, int32_t right)
{
    assert(right >= 0);
    const uint32_t length = left.bounds->length;
    const auto addend = static_cast<uint32_t>(right);
    // The natural is first converted to an unsigned of left's length.
    if (length > 0 && length < 32 && (addend >> length) != 0)
        assertion_warning(rt::NumericStdWarning::vector_truncated);

    void *block = stack2().allocate(sizeof(rt_bounds) + length);
    const auto sum = static_cast<uint8_t *>(block) + sizeof(rt_bounds);
    const auto data = static_cast<const uint8_t *>(left.base);
    const bool fast = length >= 8 && addend <= 0xff && add_binary_low_word(sum, data, length, addend);
    if (length != 0 && !fast)
        add_general(sum, data, length, addend);
    // The bounds are written after the data, so the caller's length test reads a known value.
    // A null result keeps the standard's null range 0 downto 1.
    const rt_bounds bounds = length == 0
                                 ? rt_bounds{0, 1, RT_DIR_DOWNTO, 0}
                                 : rt_bounds{static_cast<int32_t>(length - 1), 0, RT_DIR_DOWNTO, length};
    result.bounds = ::new (block) rt_bounds(bounds);
    result.base = sum;
}

}  // namespace rt::numeric_std

namespace {

// unsigned is indexed by natural.
const rti_common *const unsigned_indexes[] = {&std__standard__natural__RTI.common};

}  // namespace

extern "C" {

uint8_t ieee__numeric_std__ELABORATED = 0;

const rtin_type_array ieee__numeric_std__unsigned__RTI = {
    {RTIK_TYPE_ARRAY, 0, 0, 0}, "unsigned", &ieee__std_logic_1164__std_logic__RTI.common, 1,
    unsigned_indexes};

}  // extern "C"

namespace {

const rti_common *const numeric_std_children[] = {&ieee__numeric_std__unsigned__RTI.common, nullptr};

}  // namespace

extern "C" {

const rtin_block_filename ieee__numeric_std__RTI = {
    {RTIK_PACKAGE, 1, 0, 0}, "numeric_std", 0, RTI_LINECOL(1, 9), &ieee__RTI.common,
    sizeof numeric_std_children / sizeof numeric_std_children[0] - 1, numeric_std_children,
    "numeric_std"};

void ieee__numeric_std__ELAB_BODY(void)
{
    if (ieee__numeric_std__ELABORATED != 0)
        return;
    if (ieee__std_logic_1164__ELABORATED == 0)
        ieee__std_logic_1164__ELAB_BODY();
    ieee__numeric_std__ELABORATED = 1;
    __rt_rti_add_package(&ieee__numeric_std__RTI.common);
}

uint8_t ieee__numeric_std__OPEqO1(const rt_array *left, const rt_array *right)
{
    return rt::numeric_std::equal(*left, *right) ? 1 : 0;
}

void ieee__numeric_std__OPPlO3(rt_array *result, const rt_array *left, int32_t right)
{
    rt::numeric_std::add(*result, *left, right);
}

}  // extern "C"
