// The top circuit lumivex (source file lumivex): its elaboration, the reset inverter P0, the two
// child instances compteur_base0 and me0, and its type information records.
#include "instance_records.h"
#include "instantiation.h"
#include "model_signals.h"
#include "model_units.h"
#include "rt_abi.h"

#include <cstddef>

using model::LumivexRecord;

/* ---------------------------------------------------------------------------------------------
 * Type information: the entity and its ports.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__lumivex__RTISTR[] = "lumivex";
extern "C" const char work__lumivex__clk__RTISTR[] = "clk";
extern "C" const char work__lumivex__btn_n__RTISTR[] = "btn_n";
extern "C" const char work__lumivex__btn1__RTISTR[] = "btn1";
extern "C" const char work__lumivex__btn2__RTISTR[] = "btn2";
extern "C" const char work__lumivex__led1__RTISTR[] = "led1";
extern "C" const char work__lumivex__led2__RTISTR[] = "led2";
extern "C" const char work__lumivex__led3__RTISTR[] = "led3";

// The entity and the architecture records below both point to this name. Internal linkage lets
// me.cpp define its own source_file without a clash at link time.
static const char source_file[] = "lumivex";
// Shared by the one-bit ports and signals of this unit; count is a vector and needs the subtype
// record built further down.
static constexpr const rti_common *std_logic_type = &ieee__std_logic_1164__std_logic__RTI.common;

// The location is a byte offset into LumivexRecord, so one constant record serves whatever
// instance address it is combined with. It selects the port's signal handle, not the value pointer
// beside it.
extern "C" const rtin_object work__lumivex__clk__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__lumivex__clk__RTISTR,
    offsetof(LumivexRecord, clk.signal), std_logic_type, RTI_LINECOL(85, 7)};
extern "C" const rtin_object work__lumivex__btn_n__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__lumivex__btn_n__RTISTR,
    offsetof(LumivexRecord, btn_n.signal), std_logic_type, RTI_LINECOL(85, 12)};
extern "C" const rtin_object work__lumivex__btn1__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__lumivex__btn1__RTISTR,
    offsetof(LumivexRecord, btn1.signal), std_logic_type, RTI_LINECOL(86, 17)};
extern "C" const rtin_object work__lumivex__btn2__RTI = {
    {RTIK_PORT, 1, RTI_MODE_IN, 0}, work__lumivex__btn2__RTISTR,
    offsetof(LumivexRecord, btn2.signal), std_logic_type, RTI_LINECOL(86, 23)};
extern "C" const rtin_object work__lumivex__led1__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__lumivex__led1__RTISTR,
    offsetof(LumivexRecord, led1.signal), std_logic_type, RTI_LINECOL(87, 17)};
extern "C" const rtin_object work__lumivex__led2__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__lumivex__led2__RTISTR,
    offsetof(LumivexRecord, led2.signal), std_logic_type, RTI_LINECOL(87, 23)};
extern "C" const rtin_object work__lumivex__led3__RTI = {
    {RTIK_PORT, 1, RTI_MODE_OUT, 0}, work__lumivex__led3__RTISTR,
    offsetof(LumivexRecord, led3.signal), std_logic_type, RTI_LINECOL(87, 29)};

// Null-terminated, while the entity record below also states the length as 7 without the
// terminator. A new port needs its entry here and a higher count there.
extern "C" const rti_common *const work__lumivex__RTIARRAY[] = {
    &work__lumivex__clk__RTI.common,  &work__lumivex__btn_n__RTI.common,
    &work__lumivex__btn1__RTI.common, &work__lumivex__btn2__RTI.common,
    &work__lumivex__led1__RTI.common, &work__lumivex__led2__RTI.common,
    &work__lumivex__led3__RTI.common, nullptr};

extern "C" const rtin_block_filename work__lumivex__RTI = {
    {RTIK_ENTITY, 1, 0, 0}, work__lumivex__RTISTR, 0, RTI_LINECOL(84, 8), &work__RTI.common,
    7, work__lumivex__RTIARRAY, source_file};

/* ---------------------------------------------------------------------------------------------
 * Type information: the architecture and its items, in source order.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__lumivex__ARCH__arch_lumivex__RTISTR[] = "arch_lumivex";
extern "C" const char work__lumivex__ARCH__arch_lumivex__reset__RTISTR[] = "reset";
extern "C" const char work__lumivex__ARCH__arch_lumivex__ce__RTISTR[] = "ce";
extern "C" const char work__lumivex__ARCH__arch_lumivex__raz__RTISTR[] = "raz";
extern "C" const char work__lumivex__ARCH__arch_lumivex__count__RTISTR[] = "count";
extern "C" const char work__lumivex__ARCH__arch_lumivex__P0__RTISTR[] = "P0";
extern "C" const char work__lumivex__ARCH__arch_lumivex__compteur_base0__RTISTR[] = "compteur_base0";
extern "C" const char work__lumivex__ARCH__arch_lumivex__me0__RTISTR[] = "me0";

// Bounds 27 downto 0 give 27 - 0 + 1 = 28 elements. Values take one byte each, so 28 bytes;
// handles take one pointer each, so 28 * 8 = 224 bytes where pointers are 8 bytes wide.
extern "C" const rt_layout work__lumivex__ARCH__arch_lumivex__count__OT__STL = {
    model::vector_length, model::vector_length * sizeof(rt_signal *),
    {27, 0, RT_DIR_DOWNTO, model::vector_length}};
// The subtype has no name of its own, hence the anonymous flag and the null name. Its base is the
// unconstrained std_logic_vector, and the layout above supplies the bounds that the base leaves
// open.
extern "C" const rtin_subtype_composite work__lumivex__ARCH__arch_lumivex__count__OT__RTI = {
    {RTIK_SUBTYPE_ARRAY, 0, RTI_TYPE_ANONYMOUS, 0}, nullptr,
    &ieee__std_logic_1164__std_logic_vector__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__count__OT__STL};

// A signal declared here is located by its handle member, where a port uses its signal member. The
// static_assert after these tables ties that handle to the start of the slot.
extern "C" const rtin_object work__lumivex__ARCH__arch_lumivex__reset__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex__ARCH__arch_lumivex__reset__RTISTR,
    offsetof(LumivexRecord, reset.handle), std_logic_type, RTI_LINECOL(92, 8)};
extern "C" const rtin_object work__lumivex__ARCH__arch_lumivex__ce__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex__ARCH__arch_lumivex__ce__RTISTR,
    offsetof(LumivexRecord, ce.handle), std_logic_type, RTI_LINECOL(92, 15)};
extern "C" const rtin_object work__lumivex__ARCH__arch_lumivex__raz__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex__ARCH__arch_lumivex__raz__RTISTR,
    offsetof(LumivexRecord, raz.handle), std_logic_type, RTI_LINECOL(92, 19)};
// The location is the array of element handles. The value bytes live apart in count_value, so the
// two arrays must keep the same element order, 27 first.
extern "C" const rtin_object work__lumivex__ARCH__arch_lumivex__count__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex__ARCH__arch_lumivex__count__RTISTR,
    offsetof(LumivexRecord, count), &work__lumivex__ARCH__arch_lumivex__count__OT__RTI.common,
    RTI_LINECOL(93, 8)};

// P0 declares no items, so its list is the terminator alone and its record states a count of 0.
extern "C" const rti_common *const work__lumivex__ARCH__arch_lumivex__P0__RTIARRAY[] = {nullptr};
// The offset of p0 is the same frame whose address STMT_ELAB passes when it registers the process;
// the two must keep naming the same member.
extern "C" const rtin_block work__lumivex__ARCH__arch_lumivex__P0__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__lumivex__ARCH__arch_lumivex__P0__RTISTR,
    offsetof(LumivexRecord, p0), RTI_LINECOL(96, 1),
    &work__lumivex__ARCH__arch_lumivex__RTI.common, 0,
    work__lumivex__ARCH__arch_lumivex__P0__RTIARRAY};

// Links the slot compteur_base0 in this record to the child's entity record. It names the entity
// and not an architecture, as the architecture is selected through the LASTARCH symbols in the
// binding.
extern "C" const rtin_instance work__lumivex__ARCH__arch_lumivex__compteur_base0__RTI = {
    {RTIK_INSTANCE, 1, 0, 0}, work__lumivex__ARCH__arch_lumivex__compteur_base0__RTISTR,
    RTI_LINECOL(98, 1), offsetof(LumivexRecord, compteur_base0),
    &work__lumivex__ARCH__arch_lumivex__RTI.common, &work__compteur_base__RTI.common};
extern "C" const rtin_instance work__lumivex__ARCH__arch_lumivex__me0__RTI = {
    {RTIK_INSTANCE, 1, 0, 0}, work__lumivex__ARCH__arch_lumivex__me0__RTISTR,
    RTI_LINECOL(106, 1), offsetof(LumivexRecord, me0),
    &work__lumivex__ARCH__arch_lumivex__RTI.common, &work__me__RTI.common};

// Four signals, one process and two instances make the 7 stated in the architecture record; the
// terminator is not counted.
extern "C" const rti_common *const work__lumivex__ARCH__arch_lumivex__RTIARRAY[] = {
    &work__lumivex__ARCH__arch_lumivex__reset__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__ce__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__raz__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__count__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__P0__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__compteur_base0__RTI.common,
    &work__lumivex__ARCH__arch_lumivex__me0__RTI.common,
    nullptr};

// P0 and both instances above already use this record's address as their parent, so it must be
// declared before this definition. Its own parent is the entity record, which gives the chain
// item, architecture, entity, library.
extern "C" const rtin_block_filename work__lumivex__ARCH__arch_lumivex__RTI = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, work__lumivex__ARCH__arch_lumivex__RTISTR, 0,
    RTI_LINECOL(91, 14), &work__lumivex__RTI.common, 7,
    work__lumivex__ARCH__arch_lumivex__RTIARRAY, source_file};

// The runtime finds a signal's handles at the object's location (the slots' layout is checked
// with their declaration in the ABI header).
static_assert(offsetof(LumivexRecord, reset.handle) == offsetof(LumivexRecord, reset));

/* ---------------------------------------------------------------------------------------------
 * Elaboration.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex__PKG_ELAB(void)
{
    // Other units, me among them, make the same test, so the package body is elaborated by
    // whichever comes first and skipped by the rest.
    if (ieee__std_logic_1164__ELABORATED == 0)
        ieee__std_logic_1164__ELAB_BODY();
}

// Creates no signal: it attaches the port records to signals that already exist. The port fields
// of the record must therefore be bound before this runs, since their handles are read here at
// once.
extern "C" void work__lumivex__DECL_ELAB(void *instance)
{
    auto *r = static_cast<LumivexRecord *>(instance);
    __rt_signal_merge_rti(r->clk.signal, &work__lumivex__clk__RTI.common);
    __rt_signal_merge_rti(r->btn_n.signal, &work__lumivex__btn_n__RTI.common);
    __rt_signal_merge_rti(r->btn1.signal, &work__lumivex__btn1__RTI.common);
    __rt_signal_merge_rti(r->btn2.signal, &work__lumivex__btn2__RTI.common);
    __rt_signal_merge_rti(r->led1.signal, &work__lumivex__led1__RTI.common);
    __rt_signal_merge_rti(r->led2.signal, &work__lumivex__led2__RTI.common);
    __rt_signal_merge_rti(r->led3.signal, &work__lumivex__led3__RTI.common);
}

// The entity has no statements of its own. The function stays because the architecture's STMT_ELAB
// calls it first.
extern "C" void work__lumivex__STMT_ELAB(void *) {}

// Must run after the signals of this unit are created, because a port of the child holds the
// handle of its actual and that handle comes from the creation.
extern "C" void work__lumivex__ARCH__arch_lumivex__compteur_base0__COMP_ELAB(void *instance)
{
    using model::PortMode;
    auto *r = static_cast<LumivexRecord *>(instance);
    // Holds only addresses of linked symbols, so one static copy serves repeated calls. The
    // instance size is given by address too, which keeps the child's record size out of this file.
    static const model::EntityBinding compteur_base = {
        &work__compteur_base__LASTARCH__INSTSIZE, work__compteur_base__PKG_ELAB,
        work__compteur_base__LASTARCH__DECL_ELAB, work__compteur_base__LASTARCH__STMT_ELAB,
        work__compteur_base__LASTARCH__DEFAULT_CONFIG};
    // The list carries no port names, so position alone pairs an actual with a port. Only count is
    // an output here: the counter produces it, and takes ce and raz from me0.
    model::instantiate(r->compteur_base0,
                       &work__lumivex__ARCH__arch_lumivex__compteur_base0__RTI.common,
                       compteur_base,
                       {model::actual(r->clk, PortMode::in), model::actual(r->reset, PortMode::in),
                        model::actual(r->ce, PortMode::in), model::actual(r->raz, PortMode::in),
                        model::actual(r->count, r->count_value, PortMode::out)});
}

// Closes the loop between the two children: me0 reads the count that compteur_base0 drives and
// returns ce and raz to it. The signals in between belong to this record.
extern "C" void work__lumivex__ARCH__arch_lumivex__me0__COMP_ELAB(void *instance)
{
    using model::PortMode;
    auto *r = static_cast<LumivexRecord *>(instance);
    static const model::EntityBinding me = {
        &work__me__LASTARCH__INSTSIZE, work__me__PKG_ELAB, work__me__LASTARCH__DECL_ELAB,
        work__me__LASTARCH__STMT_ELAB, work__me__LASTARCH__DEFAULT_CONFIG};
    // The order matches the port list in me's type information: clk, reset, count, led1 to led3,
    // ce, raz. The LED actuals are themselves ports of this unit, so me0 drives the outer signals
    // directly and no process here copies them.
    model::instantiate(r->me0, &work__lumivex__ARCH__arch_lumivex__me0__RTI.common, me,
                       {model::actual(r->clk, PortMode::in), model::actual(r->reset, PortMode::in),
                        model::actual(r->count, r->count_value, PortMode::in),
                        model::actual(r->led1, PortMode::out), model::actual(r->led2, PortMode::out),
                        model::actual(r->led3, PortMode::out), model::actual(r->ce, PortMode::out),
                        model::actual(r->raz, PortMode::out)});
}

// The order is fixed by dependencies: ports first, then the unit's own signals, then the children
// that are bound to both. Processes come later, in STMT_ELAB, when the handles they need exist.
extern "C" void work__lumivex__ARCH__arch_lumivex__DECL_ELAB(void *instance)
{
    auto *r = static_cast<LumivexRecord *>(instance);
    const rti_common *arch = &work__lumivex__ARCH__arch_lumivex__RTI.common;
    r->header.arch = arch;
    work__lumivex__DECL_ELAB(r);
    // Each call announces the record and then creates the signal, so name and signal stay paired.
    // Keep the record argument and the slot argument on the same signal.
    model::create_std_logic(r->reset, work__lumivex__ARCH__arch_lumivex__reset__RTI, arch, r);
    model::create_std_logic(r->ce, work__lumivex__ARCH__arch_lumivex__ce__RTI, arch, r);
    model::create_std_logic(r->raz, work__lumivex__ARCH__arch_lumivex__raz__RTI, arch, r);
    // One record is announced for the whole vector, and the 28 elements created after it share it.
    model::create_std_logic_vector(r->count, r->count_value,
                                   work__lumivex__ARCH__arch_lumivex__count__RTI, arch, r);
    // From here the handles of reset, ce, raz and count are set. Moving either call above the
    // creations would bind a child to handles that do not exist yet.
    work__lumivex__ARCH__arch_lumivex__compteur_base0__COMP_ELAB(r);
    work__lumivex__ARCH__arch_lumivex__me0__COMP_ELAB(r);
}

/* ---------------------------------------------------------------------------------------------
 * P0 (line 96): reset <= not btn_n.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex__ARCH__arch_lumivex__P0__PROC(void *instance)
{
    auto *r = static_cast<LumivexRecord *>(instance);
    // btn_n is a port, so its value is read through a pointer; reset belongs to this record. A
    // button at '0' gives reset '1', and '1' gives '0'. An undriven 'U' stays 'U', which the state
    // register in me does not take as a reset, since it tests for exactly '1'.
    model::assign(r->reset.handle, &r->p0.reset, ieee__std_logic_1164__notO1(*r->btn_n.value));
}

// Needs DECL_ELAB to have run, as it reads the handles made there. The driver and sensitivity
// calls take no process argument and so concern the process registered just before them; a further
// process must be registered after P0's calls are complete.
extern "C" void work__lumivex__ARCH__arch_lumivex__STMT_ELAB(void *instance)
{
    auto *r = static_cast<LumivexRecord *>(instance);
    work__lumivex__STMT_ELAB(r);
    __rt_sensitized_process_register(r, work__lumivex__ARCH__arch_lumivex__P0__PROC,
                                     &work__lumivex__ARCH__arch_lumivex__P0__RTI.common, &r->p0);
    // The driver byte starts equal to the signal's initial value, 'U' from the creation, before
    // its address is handed over. The process then begins without a contribution that differs from
    // the signal.
    r->p0.reset = r->reset.value;
    __rt_signal_add_direct_driver(r->reset.handle, &r->p0.reset);
    // btn_n is the one signal P0 reads, so no other change needs to run it.
    __rt_process_add_sensitivity(r->btn_n.signal);
}
