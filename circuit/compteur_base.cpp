// The 28-bit counter compteur_base (source file lumivex): its elaboration, the register P0 with
// asynchronous reset, clear and enable, the output copy P1, and its type information records.
#include "instance_records.h"
#include "model_signals.h"
#include "model_units.h"
#include "rt_abi.h"

#include <cstddef>

using model::CounterRecord;
using model::vector_length;

/* ---------------------------------------------------------------------------------------------
 * Type information: the entity and its ports.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__compteur_base__RTISTR[] = "compteur_base";
extern "C" const char work__compteur_base__clk__RTISTR[] = "clk";
extern "C" const char work__compteur_base__reset__RTISTR[] = "reset";
extern "C" const char work__compteur_base__ce__RTISTR[] = "ce";
extern "C" const char work__compteur_base__raz__RTISTR[] = "raz";
extern "C" const char work__compteur_base__count__RTISTR[] = "count";

// Both block records and the bound checks of P0 and P1 use this one name, so a failed check and
// the type information refer to the same source.
static const char source_file[] = "lumivex";
static constexpr const rti_common *std_logic_type = &ieee__std_logic_1164__std_logic__RTI.common;

// The size counts handles, not values: 28 pointers, which is 224 bytes where a pointer takes 8,
// while the current values take one byte per element.
extern "C" const rt_layout work__compteur_base__count__OT__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {27, 0, RT_DIR_DOWNTO, vector_length}};
// The port declares its range in place, so the subtype has no name of its own (the null pointer)
// and refers to std_logic_vector as its base.
extern "C" const rtin_subtype_composite work__compteur_base__count__OT__RTI = {
    {RTIK_SUBTYPE_ARRAY, 0, RTI_TYPE_ANONYMOUS, 0}, nullptr,
    &ieee__std_logic_1164__std_logic_vector__RTI.common, &work__compteur_base__count__OT__STL};

// The offset leads to the handle inside the port field, not to the value address stored after it.
// The same holds for the three scalar ports below.
extern "C" const rtin_object work__compteur_base__clk__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__compteur_base__clk__RTISTR,
    offsetof(CounterRecord, clk.signal), std_logic_type, RTI_LINECOL(8, 3)};
extern "C" const rtin_object work__compteur_base__reset__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__compteur_base__reset__RTISTR,
    offsetof(CounterRecord, reset.signal), std_logic_type, RTI_LINECOL(8, 8)};
extern "C" const rtin_object work__compteur_base__ce__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__compteur_base__ce__RTISTR,
    offsetof(CounterRecord, ce.signal), std_logic_type, RTI_LINECOL(8, 15)};
extern "C" const rtin_object work__compteur_base__raz__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__compteur_base__raz__RTISTR,
    offsetof(CounterRecord, raz.signal), std_logic_type, RTI_LINECOL(8, 19)};
extern "C" const rtin_object work__compteur_base__count__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__compteur_base__count__RTISTR,
    offsetof(CounterRecord, count.signals), &work__compteur_base__count__OT__RTI.common,
    RTI_LINECOL(9, 3)};

// Port order is that of CounterRecord. The null entry ends the list and is not counted: the entity
// record gives 5 children, and that number must change together with this list.
extern "C" const rti_common *const work__compteur_base__RTIARRAY[] = {
    &work__compteur_base__clk__RTI.common, &work__compteur_base__reset__RTI.common,
    &work__compteur_base__ce__RTI.common,  &work__compteur_base__raz__RTI.common,
    &work__compteur_base__count__RTI.common, nullptr};

extern "C" const rtin_block_filename work__compteur_base__RTI = {
    {RTIK_ENTITY, 1, 0, 0}, work__compteur_base__RTISTR, 0, RTI_LINECOL(6, 8),
    &work__RTI.common, 5, work__compteur_base__RTIARRAY, source_file};

/* ---------------------------------------------------------------------------------------------
 * Type information: the architecture and its items, in source order.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__compteur_base__ARCH__arch_compteur_base__RTISTR[] = "arch_compteur_base";
extern "C" const char work__compteur_base__ARCH__arch_compteur_base__count_int__RTISTR[] = "count_int";
extern "C" const char work__compteur_base__ARCH__arch_compteur_base__P0__RTISTR[] = "P0";
extern "C" const char work__compteur_base__ARCH__arch_compteur_base__P1__RTISTR[] = "P1";

// P0 and P1 also use these bounds at run time, to describe count_int_value as an operand, so they
// must keep the order in which the values are stored: element 27 first.
extern "C" const rt_layout work__compteur_base__ARCH__arch_compteur_base__count_int__OT__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {27, 0, RT_DIR_DOWNTO, vector_length}};
// Same shape as the subtype of count, but based on numeric_std's unsigned. This is why P1 is a
// type conversion and not a plain copy in the source.
extern "C" const rtin_subtype_composite
    work__compteur_base__ARCH__arch_compteur_base__count_int__OT__RTI = {
        {RTIK_SUBTYPE_ARRAY, 0, RTI_TYPE_ANONYMOUS, 0}, nullptr,
        &ieee__numeric_std__unsigned__RTI.common,
        &work__compteur_base__ARCH__arch_compteur_base__count_int__OT__STL};

extern "C" const rtin_object work__compteur_base__ARCH__arch_compteur_base__count_int__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0},
    work__compteur_base__ARCH__arch_compteur_base__count_int__RTISTR,
    offsetof(CounterRecord, count_int),
    &work__compteur_base__ARCH__arch_compteur_base__count_int__OT__RTI.common,
    RTI_LINECOL(14, 10)};

extern "C" const rti_common *const work__compteur_base__ARCH__arch_compteur_base__P0__RTIARRAY[] = {
    nullptr};
// The offset of p0 is the address that the statement elaboration passes as the process's frame;
// the two must name the same field.
extern "C" const rtin_block work__compteur_base__ARCH__arch_compteur_base__P0__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__compteur_base__ARCH__arch_compteur_base__P0__RTISTR,
    offsetof(CounterRecord, p0), RTI_LINECOL(16, 3),
    &work__compteur_base__ARCH__arch_compteur_base__RTI.common, 0,
    work__compteur_base__ARCH__arch_compteur_base__P0__RTIARRAY};

extern "C" const rti_common *const work__compteur_base__ARCH__arch_compteur_base__P1__RTIARRAY[] = {
    nullptr};
extern "C" const rtin_block work__compteur_base__ARCH__arch_compteur_base__P1__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__compteur_base__ARCH__arch_compteur_base__P1__RTISTR,
    offsetof(CounterRecord, p1), RTI_LINECOL(32, 3),
    &work__compteur_base__ARCH__arch_compteur_base__RTI.common, 0,
    work__compteur_base__ARCH__arch_compteur_base__P1__RTIARRAY};

extern "C" const rti_common *const work__compteur_base__ARCH__arch_compteur_base__RTIARRAY[] = {
    &work__compteur_base__ARCH__arch_compteur_base__count_int__RTI.common,
    &work__compteur_base__ARCH__arch_compteur_base__P0__RTI.common,
    &work__compteur_base__ARCH__arch_compteur_base__P1__RTI.common,
    nullptr};

// Its parent is the entity record, while the two process records above name this one as their
// parent. The 3 counts count_int, P0 and P1 without the closing null.
extern "C" const rtin_block_filename work__compteur_base__ARCH__arch_compteur_base__RTI = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, work__compteur_base__ARCH__arch_compteur_base__RTISTR, 0,
    RTI_LINECOL(13, 14), &work__compteur_base__RTI.common, 3,
    work__compteur_base__ARCH__arch_compteur_base__RTIARRAY, source_file};

// A vector object's location is its first handle, the others following element by element.
static_assert(offsetof(CounterRecord, count.signals) == offsetof(CounterRecord, count));
static_assert(sizeof(CounterRecord::count_int) == vector_length * sizeof(rt_signal *));

/* ---------------------------------------------------------------------------------------------
 * The all-ones constant of P0's wrap test: 28 elements '1', index range 0 to 27.
 * ------------------------------------------------------------------------------------------- */
extern "C" const rt_layout work__compteur_base__ARCH__arch_compteur_base__P0__U0__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {0, 27, RT_DIR_TO, vector_length}};
// One byte per element, together 2^28 - 1 = 268435455. The range runs upwards while count_int's
// runs downwards, which does not matter: numeric_std's "=" pairs elements by position from the
// left.
extern "C" const uint8_t work__compteur_base__ARCH__arch_compteur_base__P0__U0__DATA[28] = {
    STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1,
    STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1,
    STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1, STD_1};

// The standard packages only read an operand's data.
static const rt_array all_ones = {
    const_cast<uint8_t *>(work__compteur_base__ARCH__arch_compteur_base__P0__U0__DATA),
    &work__compteur_base__ARCH__arch_compteur_base__P0__U0__STL.bounds};

/* ---------------------------------------------------------------------------------------------
 * Elaboration.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__compteur_base__PKG_ELAB(void)
{
    // Each body is called only while its flag is zero, so a package that is already elaborated is
    // left alone. std_logic_1164 goes first because numeric_std is built on its types.
    if (ieee__std_logic_1164__ELABORATED == 0)
        ieee__std_logic_1164__ELAB_BODY();
    if (ieee__numeric_std__ELABORATED == 0)
        ieee__numeric_std__ELAB_BODY();
}

// Creates no signal: the handles read here belong to the actuals, so instantiate must have bound
// the ports before this step. In a record fresh from allocation they are still null.
extern "C" void work__compteur_base__DECL_ELAB(void *instance)
{
    auto *r = static_cast<CounterRecord *>(instance);
    __rt_signal_merge_rti(r->clk.signal, &work__compteur_base__clk__RTI.common);
    __rt_signal_merge_rti(r->reset.signal, &work__compteur_base__reset__RTI.common);
    __rt_signal_merge_rti(r->ce.signal, &work__compteur_base__ce__RTI.common);
    __rt_signal_merge_rti(r->raz.signal, &work__compteur_base__raz__RTI.common);
    // A vector port has one handle per element, and all 28 receive the same record.
    for (rt_signal *element : r->count.signals)
        __rt_signal_merge_rti(element, &work__compteur_base__count__RTI.common);
}

extern "C" void work__compteur_base__STMT_ELAB(void *) {}

// count_int is the only signal that this unit creates itself. That must happen before the
// statement step, which copies its initial values and attaches drivers to its handles.
extern "C" void work__compteur_base__ARCH__arch_compteur_base__DECL_ELAB(void *instance)
{
    auto *r = static_cast<CounterRecord *>(instance);
    const rti_common *arch = &work__compteur_base__ARCH__arch_compteur_base__RTI.common;
    // instantiate fills only the parent link of the header, so the architecture reference has to
    // be set here.
    r->header.arch = arch;
    work__compteur_base__DECL_ELAB(r);
    model::create_std_logic_vector(r->count_int, r->count_int_value,
                                   work__compteur_base__ARCH__arch_compteur_base__count_int__RTI,
                                   arch, r);
}

/* ---------------------------------------------------------------------------------------------
 * P0 (line 16): the register. Tests, in order, stopping at the first branch taken:
 *  1. reset = '1' clears, whatever the clock;
 *  2. no rising edge of clk: nothing is written;
 *  3. raz = '1' clears; 4. ce /= '1' holds;
 *  5. all ones wraps to zero without the sum;
 *  6. otherwise count_int + 1, whose result lives on the secondary stack until the release.
 * ------------------------------------------------------------------------------------------- */
// Steps 5 and 6, out of line: the runs that stop at an earlier test (every falling clock edge,
// half of all runs) then do not save and restore the registers that these steps use.
[[gnu::noinline]] static void count_enabled_edge(CounterRecord *r)
{
    // The operand refers to the current values in place. The new count is handed to p0.drivers
    // instead, as a signal keeps its old value until the kernel updates it.
    const rt_array count_int = {
        r->count_int_value,
        &work__compteur_base__ARCH__arch_compteur_base__count_int__OT__STL.bounds};
    // At 268435455 the next count is 0, the same result as the sum modulo 2^28. A count with a
    // metavalue such as 'U' never compares equal, so it goes on to the sum, which then yields 'X'
    // elements.
    if (ieee__numeric_std__OPEqO1(&count_int, &all_ones)) {
        model::assign_vector_all(r->count_int, r->p0.drivers, STD_0);
        return;
    }

    // The mark is taken before the sum is allocated and released only after assign_vector has read
    // it. Without the release, every counted clock edge would leave its result on the stack.
    const uint64_t mark = __rt_stack2_mark();
    rt_array sum;
    // Counting from 7 to 8 turns the last four bytes, positions 24 to 27, from 0111 into 1000; the
    // 24 bytes before them stay the same.
    ieee__numeric_std__OPPlO3(&sum, &count_int, 1);
    // assign_vector receives a bare pointer without a length, so the element count has to be
    // checked before the call. 26 is the source line reported on a mismatch.
    if (sum.bounds->length != vector_length)
        __rt_bound_check_failed(source_file, 26);
    model::assign_vector(r->count_int, r->p0.drivers, static_cast<const uint8_t *>(sum.base));
    __rt_stack2_release(mark);
}

// Runs on events of clk or reset only. A change of raz or ce alone does not start it; their values
// are sampled at the next rising edge.
extern "C" void work__compteur_base__ARCH__arch_compteur_base__P0__PROC(void *instance)
{
    auto *r = static_cast<CounterRecord *>(instance);
    // The port holds the address of the actual's value, so this reads the current value where the
    // signal was declared. Only an exact '1' clears; 'H' or 'X' does not.
    if (*r->reset.value == STD_1) {
        model::assign_vector_all(r->count_int, r->p0.drivers, STD_0);
        return;
    }
    // The value alone cannot show an edge; the signal record adds the event flag and the last
    // value. A run started by reset returning to '0' while clk stays at '1' therefore ends here.
    if (!ieee__std_logic_1164__rising_edge(*r->clk.value, r->clk.signal))
        return;
    // Tested before ce, so the counter clears even while counting is disabled.
    if (*r->raz.value == STD_1) {
        model::assign_vector_all(r->count_int, r->p0.drivers, STD_0);
        return;
    }
    // Anything but '1' holds the count, including 'U' and 'X'.
    if (*r->ce.value != STD_1)
        return;
    count_enabled_edge(r);
}

/* ---------------------------------------------------------------------------------------------
 * P1 (line 32): count <= std_logic_vector(count_int), values copied unchanged.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__compteur_base__ARCH__arch_compteur_base__P1__PROC(void *instance)
{
    auto *r = static_cast<CounterRecord *>(instance);
    const rt_bounds bounds = work__compteur_base__ARCH__arch_compteur_base__count_int__OT__STL.bounds;
    const rt_array converted = {r->count_int_value, &bounds};
    // The length comes from the constant layout, which is itself built from vector_length, so the
    // two agree as long as that layout is kept.
    if (converted.bounds->length != vector_length)
        __rt_bound_check_failed(source_file, 32);
    // The handles are those of the parent's actual, so the count reaches the parent's signal
    // directly, one delta cycle after count_int changed.
    model::assign_vector(r->count.signals, r->p1.drivers,
                         static_cast<const uint8_t *>(converted.base));
}

extern "C" void work__compteur_base__ARCH__arch_compteur_base__STMT_ELAB(void *instance)
{
    auto *r = static_cast<CounterRecord *>(instance);
    work__compteur_base__STMT_ELAB(r);

    // The driver and sensitivity calls below name no process; they apply to the one registered
    // last. All of P0's calls must therefore come before P1 is registered.
    __rt_sensitized_process_register(r, work__compteur_base__ARCH__arch_compteur_base__P0__PROC,
                                     &work__compteur_base__ARCH__arch_compteur_base__P0__RTI.common,
                                     &r->p0);
    // A driver starts from its signal's initial value. Copying before the drivers are attached
    // keeps them from presenting the zero bytes of the fresh record.
    __rt_memcpy(r->p0.drivers, r->count_int_value, vector_length);
    for (uint32_t k = 0; k < vector_length; ++k)
        __rt_signal_add_direct_driver(r->count_int[k], &r->p0.drivers[k]);
    __rt_process_add_sensitivity(r->clk.signal);
    __rt_process_add_sensitivity(r->reset.signal);

    __rt_sensitized_process_register(r, work__compteur_base__ARCH__arch_compteur_base__P1__PROC,
                                     &work__compteur_base__ARCH__arch_compteur_base__P1__RTI.common,
                                     &r->p1);
    // 'U' matches the driving value that instantiate gave to the actuals of out ports.
    for (uint8_t &driver : r->p1.drivers)
        driver = STD_U;
    for (uint32_t k = 0; k < vector_length; ++k)
        __rt_signal_add_direct_driver(r->count.signals[k], &r->p1.drivers[k]);
    // P1 depends on every element, so each is registered. When several change at once, as the four
    // do from 7 to 8, P1 still runs once in that cycle.
    for (rt_signal *element : r->count_int)
        __rt_process_add_sensitivity(element);
}
