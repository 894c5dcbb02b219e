// The package std_logic_1164 compiled for the runtime: its type information, its once-only
// elaboration and the C-linkage entry points of the operations that the model calls.
#include "ieee/std_logic_1164.h"

#include <cassert>
#include <cstring>

namespace rt::std_logic {

// The fold runs left to right through the table: '0' then 'H' gives '0', while 'L' then 'H' gives
// 'W'.
uint8_t resolved(const uint8_t *values, uint32_t count)
{
    // A lone value must skip the fold: resolving '-' against the starting 'Z' would turn it into
    // 'X'.
    if (count == 1)
        return values[0];
    // 'Z' is the neutral start: it leaves each code but '-' unchanged.
    uint8_t result = STD_Z;
    for (uint32_t i = 0; i < count; ++i) {
        assert(values[i] < value_count);
        result = resolve(result, values[i]);
    }
    return result;
}

bool vectors_equal(const rt_array &left, const rt_array &right)
{
    const uint32_t length = left.bounds->length;
    if (length != right.bounds->length)
        return false;
    // Elements are one byte each, so the length is also the byte count. Unlike numeric_std's "=",
    // 'L' and '0' differ here. Empty vectors are equal without their data pointers being read.
    return length == 0 || std::memcmp(left.base, right.base, length) == 0;
}

}  // namespace rt::std_logic

namespace {

// Indexed by code, so the order must match the STD_ constants.
constexpr const char *std_ulogic_literals[rt::std_logic::value_count] = {
    "'U'", "'X'", "'0'", "'1'", "'Z'", "'W'", "'L'", "'H'", "'-'"};

constexpr rt_range_e8 std_logic_range = {RT_DIR_TO, STD_U, STD_DASH, rt::std_logic::value_count};

// std_logic_vector is indexed by natural.
const rti_common *const std_logic_vector_indexes[] = {&std__standard__natural__RTI.common};

}  // namespace

extern "C" {

uint8_t ieee__std_logic_1164__ELABORATED = 0;

const rtin_type_enum ieee__std_logic_1164__std_ulogic__RTI = {
    {RTIK_TYPE_E8, 0, 0, 0}, "std_ulogic", rt::std_logic::value_count, std_ulogic_literals};

const rtin_subtype_scalar ieee__std_logic_1164__std_logic__RTI = {
    {RTIK_SUBTYPE_SCALAR, 0, 0, 0}, "std_logic", &ieee__std_logic_1164__std_ulogic__RTI.common,
    &std_logic_range};

const rtin_type_array ieee__std_logic_1164__std_logic_vector__RTI = {
    {RTIK_TYPE_ARRAY, 0, 0, 0}, "std_logic_vector", &ieee__std_logic_1164__std_logic__RTI.common,
    1, std_logic_vector_indexes};

}  // extern "C"

namespace {

// The closing null is not part of the child count, hence the - 1 below: 4 entries, 3 children.
const rti_common *const std_logic_1164_children[] = {
    &ieee__std_logic_1164__std_ulogic__RTI.common,
    &ieee__std_logic_1164__std_logic__RTI.common,
    &ieee__std_logic_1164__std_logic_vector__RTI.common,
    nullptr};

}  // namespace

extern "C" {

const rtin_block_filename ieee__std_logic_1164__RTI = {
    {RTIK_PACKAGE, 1, 0, 0}, "std_logic_1164", 0, RTI_LINECOL(1, 9), &ieee__RTI.common,
    sizeof std_logic_1164_children / sizeof std_logic_1164_children[0] - 1, std_logic_1164_children,
    "std_logic_1164"};

void ieee__std_logic_1164__ELAB_BODY(void)
{
    if (ieee__std_logic_1164__ELABORATED != 0)
        return;
    // Later calls return early; Kernel::add_package does not look for duplicates, so registering
    // again would use up another package slot.
    ieee__std_logic_1164__ELABORATED = 1;
    __rt_rti_add_package(&ieee__std_logic_1164__RTI.common);
}

// The unnamed parameter is the resolver instance, which this function does not need. The kernel
// calls a resolver only for signals with at least two drivers.
uint8_t ieee__std_logic_1164__resolved_RESOLV(void *, const uint8_t *values, uint32_t count)
{
    return rt::std_logic::resolved(values, count);
}

// The caller passes the current value; the event flag and previous value come from the signal. 'L'
// to 'H' counts as an edge, 'X' to '1' does not.
uint8_t ieee__std_logic_1164__rising_edge(uint8_t value, const rt_signal *sig)
{
    return rt::std_logic::rising_edge(value, *sig) ? 1 : 0;
}

uint8_t ieee__std_logic_1164__notO1(uint8_t value)
{
    // The code indexes a nine-entry table directly.
    assert(value < rt::std_logic::value_count);
    return rt::std_logic::logic_not(value);
}

uint8_t ieee__std_logic_1164__std_logic_vector_EQ(const rt_array *left, const rt_array *right)
{
    return rt::std_logic::vectors_equal(*left, *right) ? 1 : 0;
}

}  // extern "C"
