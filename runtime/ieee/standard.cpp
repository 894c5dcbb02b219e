// The package standard compiled for the runtime: the type information of time and natural,
// and the package record that the model's elaboration entry registers.
#include <cstdint>
#include <limits>

#include "abi/rt_abi.h"

namespace {

// Base types: time is a 64-bit physical type counted in femtoseconds, natural an integer subtype.
const rtin_type_scalar time_type = {{RTIK_TYPE_P64, 0, 0, 0}, "time"};
const rtin_type_scalar integer_type = {{RTIK_TYPE_I32, 0, 0, 0}, "integer"};

// The range of time holds 2^64 values, one more than its length field can count: saturated.
constexpr rt_range_i64 time_range = {RT_DIR_TO, std::numeric_limits<int64_t>::min(),
                                     std::numeric_limits<int64_t>::max(),
                                     std::numeric_limits<uint64_t>::max()};
constexpr rt_range_i32 natural_range = {RT_DIR_TO, 0, std::numeric_limits<int32_t>::max(),
                                        uint32_t{1} << 31};

}  // namespace

extern "C" {

const rtin_subtype_scalar std__standard__time__RTI = {
    {RTIK_SUBTYPE_SCALAR, 0, 0, 0}, "time", &time_type.common, &time_range};

const rtin_subtype_scalar std__standard__natural__RTI = {
    {RTIK_SUBTYPE_SCALAR, 0, 0, 0}, "natural", &integer_type.common, &natural_range};

}  // extern "C"

namespace {

const rti_common *const standard_children[] = {
    &std__standard__time__RTI.common, &std__standard__natural__RTI.common, nullptr};

}  // namespace

extern "C" const rtin_block_filename std__standard__RTI = {
    {RTIK_PACKAGE, 1, 0, 0}, "standard", 0, RTI_LINECOL(1, 9), &std__RTI.common,
    sizeof standard_children / sizeof standard_children[0] - 1, standard_children, "standard"};
