// The LED state machine me (source file lumivex): its elaboration, the state register P0, the
// next-state and output process P1 with its three count thresholds, and its type information.
#include "instance_records.h"
#include "model_signals.h"
#include "model_units.h"
#include "rt_abi.h"

#include <cstddef>

using model::MeRecord;
using model::vector_length;

namespace {

// Codes of the enumeration type etat_me, in literal order.
enum EtatMe : uint8_t { init = 0, led_1 = 1, led_2 = 2, led_3 = 3 };

}  // namespace

/* ---------------------------------------------------------------------------------------------
 * Type information: the entity and its ports.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__me__RTISTR[] = "me";
extern "C" const char work__me__clk__RTISTR[] = "clk";
extern "C" const char work__me__reset__RTISTR[] = "reset";
extern "C" const char work__me__count__RTISTR[] = "count";
extern "C" const char work__me__led1__RTISTR[] = "led1";
extern "C" const char work__me__led2__RTISTR[] = "led2";
extern "C" const char work__me__led3__RTISTR[] = "led3";
extern "C" const char work__me__ce__RTISTR[] = "ce";
extern "C" const char work__me__raz__RTISTR[] = "raz";

static const char source_file[] = "lumivex";
static constexpr const rti_common *std_logic_type = &ieee__std_logic_1164__std_logic__RTI.common;

// The bounds serve twice: in the type information and in count_equals, which puts them on the
// port's value bytes.
extern "C" const rt_layout work__me__count__OT__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {27, 0, RT_DIR_DOWNTO, vector_length}};
// Separate from the subtype of the count signal in the parent. Both have the range 27 downto 0,
// and the binding relies on the lengths being equal.
extern "C" const rtin_subtype_composite work__me__count__OT__RTI = {
    {RTIK_SUBTYPE_ARRAY, 0, RTI_TYPE_ANONYMOUS, 0}, nullptr,
    &ieee__std_logic_1164__std_logic_vector__RTI.common, &work__me__count__OT__STL};

extern "C" const rtin_object work__me__clk__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__me__clk__RTISTR, offsetof(MeRecord, clk.signal),
    std_logic_type, RTI_LINECOL(41, 9)};
extern "C" const rtin_object work__me__reset__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__me__reset__RTISTR, offsetof(MeRecord, reset.signal),
    std_logic_type, RTI_LINECOL(41, 14)};
// Points at the array of 28 element handles held in the port. The values pointer next to it leads
// into the record of the unit that declared the signal.
extern "C" const rtin_object work__me__count__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__me__count__RTISTR, offsetof(MeRecord, count.signals),
    &work__me__count__OT__RTI.common, RTI_LINECOL(42, 9)};
extern "C" const rtin_object work__me__led1__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__me__led1__RTISTR, offsetof(MeRecord, led1.signal),
    std_logic_type, RTI_LINECOL(43, 9)};
extern "C" const rtin_object work__me__led2__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__me__led2__RTISTR, offsetof(MeRecord, led2.signal),
    std_logic_type, RTI_LINECOL(43, 15)};
extern "C" const rtin_object work__me__led3__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__me__led3__RTISTR, offsetof(MeRecord, led3.signal),
    std_logic_type, RTI_LINECOL(43, 21)};
extern "C" const rtin_object work__me__ce__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__me__ce__RTISTR, offsetof(MeRecord, ce.signal),
    std_logic_type, RTI_LINECOL(43, 27)};
extern "C" const rtin_object work__me__raz__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__me__raz__RTISTR, offsetof(MeRecord, raz.signal),
    std_logic_type, RTI_LINECOL(43, 31)};

// The parent lists its actuals in this same order, so a port added or moved here needs the same
// change in the parent's me0 instantiation. The terminator is not part of the count of 8 below.
extern "C" const rti_common *const work__me__RTIARRAY[] = {
    &work__me__clk__RTI.common,  &work__me__reset__RTI.common, &work__me__count__RTI.common,
    &work__me__led1__RTI.common, &work__me__led2__RTI.common,  &work__me__led3__RTI.common,
    &work__me__ce__RTI.common,   &work__me__raz__RTI.common,   nullptr};

extern "C" const rtin_block_filename work__me__RTI = {
    {RTIK_ENTITY, 1, 0, 0}, work__me__RTISTR, 0, RTI_LINECOL(39, 8), &work__RTI.common, 8,
    work__me__RTIARRAY, source_file};

/* ---------------------------------------------------------------------------------------------
 * Type information: the architecture and its items, in source order.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__me__ARCH__arch_me__RTISTR[] = "arch_me";
extern "C" const char work__me__ARCH__arch_me__etat_me__RTISTR[] = "etat_me";
extern "C" const char work__me__ARCH__arch_me__etat_cr__RTISTR[] = "etat_cr";
extern "C" const char work__me__ARCH__arch_me__etat_sv__RTISTR[] = "etat_sv";
extern "C" const char work__me__ARCH__arch_me__P0__RTISTR[] = "P0";
extern "C" const char work__me__ARCH__arch_me__P1__RTISTR[] = "P1";

// Indexed by the state's code, so the order must match EtatMe: code 2 is shown as "led_2". The
// record below repeats the number of literals, 4.
extern "C" const char *const work__me__ARCH__arch_me__etat_me__RTINAMES[] = {
    "init", "led_1", "led_2", "led_3"};
// The E8 kind means one byte per value, which agrees with the uint8_t value that each state signal
// stores.
extern "C" const rtin_type_enum work__me__ARCH__arch_me__etat_me__RTI = {
    {RTIK_TYPE_E8, 0, 0, 0}, work__me__ARCH__arch_me__etat_me__RTISTR, 4,
    work__me__ARCH__arch_me__etat_me__RTINAMES};

// Typed by the enumeration record above, so the state can be shown by its literal name instead of
// a bare code.
extern "C" const rtin_object work__me__ARCH__arch_me__etat_cr__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__me__ARCH__arch_me__etat_cr__RTISTR,
    offsetof(MeRecord, etat_cr.handle), &work__me__ARCH__arch_me__etat_me__RTI.common,
    RTI_LINECOL(49, 8)};
extern "C" const rtin_object work__me__ARCH__arch_me__etat_sv__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__me__ARCH__arch_me__etat_sv__RTISTR,
    offsetof(MeRecord, etat_sv.handle), &work__me__ARCH__arch_me__etat_me__RTI.common,
    RTI_LINECOL(49, 17)};

extern "C" const rti_common *const work__me__ARCH__arch_me__P0__RTIARRAY[] = {nullptr};
extern "C" const rtin_block work__me__ARCH__arch_me__P0__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__me__ARCH__arch_me__P0__RTISTR, offsetof(MeRecord, p0),
    RTI_LINECOL(52, 9), &work__me__ARCH__arch_me__RTI.common, 0,
    work__me__ARCH__arch_me__P0__RTIARRAY};

extern "C" const rti_common *const work__me__ARCH__arch_me__P1__RTIARRAY[] = {nullptr};
// The location is the whole frame p1, which holds the driver bytes of the five outputs and of
// etat_sv. They are storage for the process and not declared items, so the list above stays empty.
extern "C" const rtin_block work__me__ARCH__arch_me__P1__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__me__ARCH__arch_me__P1__RTISTR, offsetof(MeRecord, p1),
    RTI_LINECOL(59, 1), &work__me__ARCH__arch_me__RTI.common, 0,
    work__me__ARCH__arch_me__P1__RTIARRAY};

// One type, two signals and two processes make the 5 stated in the architecture record.
extern "C" const rti_common *const work__me__ARCH__arch_me__RTIARRAY[] = {
    &work__me__ARCH__arch_me__etat_me__RTI.common, &work__me__ARCH__arch_me__etat_cr__RTI.common,
    &work__me__ARCH__arch_me__etat_sv__RTI.common, &work__me__ARCH__arch_me__P0__RTI.common,
    &work__me__ARCH__arch_me__P1__RTI.common,      nullptr};

extern "C" const rtin_block_filename work__me__ARCH__arch_me__RTI = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, work__me__ARCH__arch_me__RTISTR, 0, RTI_LINECOL(47, 14),
    &work__me__RTI.common, 5, work__me__ARCH__arch_me__RTIARRAY, source_file};

// A state signal's location is its handle, its value byte following; P1's frame, the address
// handed over at its registration, begins with its first driver.
static_assert(offsetof(MeRecord, etat_cr.handle) == offsetof(MeRecord, etat_cr));
static_assert(offsetof(MeRecord, etat_cr.value) > offsetof(MeRecord, etat_cr.handle));
static_assert(offsetof(MeRecord::OutputFrame, led1) == 0);

/* ---------------------------------------------------------------------------------------------
 * P1's thresholds: 28-character std_logic_vector constants, index range 0 to 27, index 0 the
 * most significant bit of the count it matches.
 * ------------------------------------------------------------------------------------------- */
extern "C" const rt_layout work__me__ARCH__arch_me__P1__U0__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {0, 27, RT_DIR_TO, vector_length}};
extern "C" const rt_layout work__me__ARCH__arch_me__P1__U1__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {0, 27, RT_DIR_TO, vector_length}};
extern "C" const rt_layout work__me__ARCH__arch_me__P1__U2__STL = {
    vector_length, vector_length * sizeof(rt_signal *), {0, 27, RT_DIR_TO, vector_length}};

// "0000000000000010111011100000": 12000
extern "C" const uint8_t work__me__ARCH__arch_me__P1__U0__DATA[28] = {
    STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0,
    STD_0, STD_0, STD_0, STD_0, STD_1, STD_0, STD_1, STD_1, STD_1, STD_0,
    STD_1, STD_1, STD_1, STD_0, STD_0, STD_0, STD_0, STD_0};
// "0000000000000101110111000000": 24000
extern "C" const uint8_t work__me__ARCH__arch_me__P1__U1__DATA[28] = {
    STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0,
    STD_0, STD_0, STD_0, STD_1, STD_0, STD_1, STD_1, STD_1, STD_0, STD_1,
    STD_1, STD_1, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0};
// "0000000000001000110010100000": 36000
extern "C" const uint8_t work__me__ARCH__arch_me__P1__U2__DATA[28] = {
    STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0, STD_0,
    STD_0, STD_0, STD_1, STD_0, STD_0, STD_0, STD_1, STD_1, STD_0, STD_0,
    STD_1, STD_0, STD_1, STD_0, STD_0, STD_0, STD_0, STD_0};

// The counts at which led_1, led_2 and led_3 hand over to the next state. The standard packages
// only read an operand's data.
static const rt_array led_1_end_count = {
    const_cast<uint8_t *>(work__me__ARCH__arch_me__P1__U0__DATA),
    &work__me__ARCH__arch_me__P1__U0__STL.bounds};
// The thresholds are cumulative: P1 raises raz only in init, so the count is not asked to restart
// between the LED states. From 12000 to 24000 leaves led_2 a span of 12000 counts, and led_3
// likewise gets 36000 - 24000 = 12000.
static const rt_array led_2_end_count = {
    const_cast<uint8_t *>(work__me__ARCH__arch_me__P1__U1__DATA),
    &work__me__ARCH__arch_me__P1__U1__STL.bounds};
static const rt_array led_3_end_count = {
    const_cast<uint8_t *>(work__me__ARCH__arch_me__P1__U2__DATA),
    &work__me__ARCH__arch_me__P1__U2__STL.bounds};

/* ---------------------------------------------------------------------------------------------
 * Elaboration.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__me__PKG_ELAB(void)
{
    if (ieee__std_logic_1164__ELABORATED == 0)
        ieee__std_logic_1164__ELAB_BODY();
}

// Expects the parent to have bound the ports already; it reads their handles and adds this unit's
// view of each signal.
extern "C" void work__me__DECL_ELAB(void *instance)
{
    auto *r = static_cast<MeRecord *>(instance);
    __rt_signal_merge_rti(r->clk.signal, &work__me__clk__RTI.common);
    __rt_signal_merge_rti(r->reset.signal, &work__me__reset__RTI.common);
    // The elements of a vector are separate signals, so the one count record is attached to each
    // of the 28 handles.
    for (rt_signal *element : r->count.signals)
        __rt_signal_merge_rti(element, &work__me__count__RTI.common);
    __rt_signal_merge_rti(r->led1.signal, &work__me__led1__RTI.common);
    __rt_signal_merge_rti(r->led2.signal, &work__me__led2__RTI.common);
    __rt_signal_merge_rti(r->led3.signal, &work__me__led3__RTI.common);
    __rt_signal_merge_rti(r->ce.signal, &work__me__ce__RTI.common);
    __rt_signal_merge_rti(r->raz.signal, &work__me__raz__RTI.common);
}

extern "C" void work__me__STMT_ELAB(void *) {}

// This unit has no child instances, so elaboration ends once its two state signals exist. The
// ports come first, and the processes wait for STMT_ELAB.
extern "C" void work__me__ARCH__arch_me__DECL_ELAB(void *instance)
{
    auto *r = static_cast<MeRecord *>(instance);
    const rti_common *arch = &work__me__ARCH__arch_me__RTI.common;
    r->header.arch = arch;
    work__me__DECL_ELAB(r);
    // The state signals start at init and have no resolution function.
    model::name_signal(work__me__ARCH__arch_me__etat_cr__RTI, arch, r);
    // A null resolver suffices because one process drives each state signal: P0 drives etat_cr and
    // P1 drives etat_sv. create_element stores 0, which is the code of init.
    r->etat_cr.handle = model::create_element(&r->etat_cr.value, nullptr);
    // The announcement applies to the creation that follows it, so it must not be merged with the
    // one for etat_cr.
    model::name_signal(work__me__ARCH__arch_me__etat_sv__RTI, arch, r);
    r->etat_sv.handle = model::create_element(&r->etat_sv.value, nullptr);
}

/* ---------------------------------------------------------------------------------------------
 * P0 (line 52): the state register. reset = '1' enters led_1 at once; otherwise a rising edge of
 * clk takes the next state; any other run writes nothing.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__me__ARCH__arch_me__P0__PROC(void *instance)
{
    auto *r = static_cast<MeRecord *>(instance);
    uint8_t next;
    // Tested before the clock and without waiting for an edge, so reset wins over a simultaneous
    // clock edge. 'U' or 'X' on reset is not '1' and falls through to the clock test. The target
    // is led_1 and not init, so a reset by itself does not make P1 raise raz.
    if (*r->reset.value == STD_1) {
        next = led_1;
    } else {
        // P0 also runs when reset changes. If reset falls while clk rests at '1', clk has had no
        // event, so this returns and the state is kept. The handle is passed along with the value
        // because an edge depends on the signal's event and previous value.
        if (!ieee__std_logic_1164__rising_edge(*r->clk.value, r->clk.signal))
            return;
        // This is the next state P1 had settled on before the edge. An assignment takes effect at
        // a later update, so P1 cannot alter it during this run.
        next = r->etat_sv.value;
    }
    // The new value becomes visible at the next update, and that change of etat_cr is what wakes
    // P1 to recompute the outputs.
    model::assign(r->etat_cr.handle, &r->p0.etat_cr, next);
}

/* ---------------------------------------------------------------------------------------------
 * P1 (line 59): the outputs from the current state alone, and the next state from the current
 * state and count. Every output first takes its default, then the branch of the current state
 * writes over it; each write is followed by its own report test.
 * ------------------------------------------------------------------------------------------- */
static bool count_equals(const MeRecord *r, const rt_array &threshold)
{
    // Wraps the port's bytes without copying them. The index ranges run in opposite directions,
    // but array equality pairs elements from the left, so element 27 of the count meets index 0 of
    // the threshold, both the most significant bit.
    const rt_array count = {r->count.values, &work__me__count__OT__STL.bounds};
    // The match is exact, not "at least": 12000 matches and 12001 does not. A count holding 'U' in
    // some element matches none of the thresholds, since they consist of '0' and '1' only.
    return ieee__std_logic_1164__std_logic_vector_EQ(&count, &threshold) != 0;
}

extern "C" void work__me__ARCH__arch_me__P1__PROC(void *instance)
{
    using model::assign;
    auto *r = static_cast<MeRecord *>(instance);
    // These bytes are the drivers themselves and keep their values between runs, which is why the
    // defaults below have to be written again on each run.
    MeRecord::OutputFrame &d = r->p1;

    // The report to the runtime carries no value, so the last byte written before the update
    // counts. In led_1 with led1 already '1', this write stores '0' and is reported, then the
    // branch puts '1' back: no '0' ever reaches the signal. The defaults also spare the branches
    // from clearing the LEDs of other states.
    assign(r->led1.signal, &d.led1, STD_0);
    assign(r->led2.signal, &d.led2, STD_0);
    assign(r->led3.signal, &d.led3, STD_0);
    assign(r->ce.signal, &d.ce, STD_0);
    assign(r->raz.signal, &d.raz, STD_0);
    // The default is to stay. In led_1 at count 11999 this leaves the next state at led_1; without
    // it the driver would keep whatever an earlier run had stored.
    assign(r->etat_sv.handle, &d.etat_sv, r->etat_cr.value);

    // The four cases cover the whole enumeration, and etat_cr receives no other codes, so no
    // default branch is needed. A state added to EtatMe needs a case here as well as a name in the
    // literal table.
    switch (r->etat_cr.value) {
    case init:
        // Independent of count, so init lasts until the next rising clock edge. raz is '1' and ce
        // stays at its default '0' during that time. The state occurs at the start of simulation
        // and after led_3.
        assign(r->etat_sv.handle, &d.etat_sv, led_1);
        assign(r->raz.signal, &d.raz, STD_1);
        break;
    case led_1:
        // At 12000 only the next state changes; etat_cr stays led_1, with led1 and ce still '1',
        // until the clock edge. Should the count move on before that edge, P1 runs again and the
        // default above withdraws the request.
        if (count_equals(r, led_1_end_count))
            assign(r->etat_sv.handle, &d.etat_sv, led_2);
        assign(r->led1.signal, &d.led1, STD_1);
        assign(r->ce.signal, &d.ce, STD_1);
        break;
    case led_2:
        // Compared with 24000 and not with another 12000, since the count has continued from
        // led_1.
        if (count_equals(r, led_2_end_count))
            assign(r->etat_sv.handle, &d.etat_sv, led_3);
        assign(r->led2.signal, &d.led2, STD_1);
        assign(r->ce.signal, &d.ce, STD_1);
        break;
    case led_3:
        // At 36000 the cycle closes through init, whose raz precedes the next pass. Going straight
        // to led_1 would start it with the count past 12000, and the exact comparison would not
        // match there.
        if (count_equals(r, led_3_end_count))
            assign(r->etat_sv.handle, &d.etat_sv, init);
        assign(r->led3.signal, &d.led3, STD_1);
        assign(r->ce.signal, &d.ce, STD_1);
        break;
    }
}

// The two processes are set up one after the other, and each group of calls must stay behind its
// own registration, because the driver and sensitivity calls do not say which process they mean.
extern "C" void work__me__ARCH__arch_me__STMT_ELAB(void *instance)
{
    auto *r = static_cast<MeRecord *>(instance);
    work__me__STMT_ELAB(r);

    __rt_sensitized_process_register(r, work__me__ARCH__arch_me__P0__PROC,
                                     &work__me__ARCH__arch_me__P0__RTI.common, &r->p0);
    // Starts the driver at the signal's own value, init, so that registering it does not disagree
    // with the state set at creation.
    r->p0.etat_cr = r->etat_cr.value;
    __rt_signal_add_direct_driver(r->etat_cr.handle, &r->p0.etat_cr);
    // clk and reset are enough: etat_sv is read only on a clock edge, so a change of it alone need
    // not run P0. Having reset in the list is what makes it act without a clock.
    __rt_process_add_sensitivity(r->clk.signal);
    __rt_process_add_sensitivity(r->reset.signal);

    // From this call on, the drivers and sensitivities belong to P1.
    __rt_sensitized_process_register(r, work__me__ARCH__arch_me__P1__PROC,
                                     &work__me__ARCH__arch_me__P1__RTI.common, &r->p1);
    MeRecord::OutputFrame &d = r->p1;
    // The output drivers start at 'U', the initial value of a std_logic port without a default.
    // P1's first run replaces them with '0' or '1'. Each byte is set before its address is
    // registered.
    d.led1 = STD_U;
    __rt_signal_add_direct_driver(r->led1.signal, &d.led1);
    d.led2 = STD_U;
    __rt_signal_add_direct_driver(r->led2.signal, &d.led2);
    d.led3 = STD_U;
    __rt_signal_add_direct_driver(r->led3.signal, &d.led3);
    d.ce = STD_U;
    __rt_signal_add_direct_driver(r->ce.signal, &d.ce);
    d.raz = STD_U;
    __rt_signal_add_direct_driver(r->raz.signal, &d.raz);
    // Unlike the ports, etat_sv is declared in this unit, so its driver takes the value given at
    // creation, init.
    d.etat_sv = r->etat_sv.value;
    __rt_signal_add_direct_driver(r->etat_sv.handle, &d.etat_sv);
    // Each element needs its own entry. From 11999 to 12000 the elements 5 down to 0 change, and
    // an element left out could change alone without P1 comparing the count again.
    for (rt_signal *element : r->count.signals)
        __rt_process_add_sensitivity(element);
    // Makes the outputs follow the state even when count stands still, as after a reset. etat_sv
    // is left out because P1 writes it and never reads it.
    __rt_process_add_sensitivity(r->etat_cr.handle);
}
