// The testbench architecture arch_lumivex_tb (source file lumivex_tb): its seven signals, the
// constant clk_period, the circuit instance lumivex_0, and the clock and stimulus processes.
#include "../circuit/instantiation.h"
#include "../circuit/model_signals.h"
#include "../circuit/model_units.h"
#include "rt_abi.h"
#include "testbench_record.h"

#include <cstddef>

using model::TestbenchRecord;

// Describes a small simulation testbench to the runtime and runs it. The constant tables give the
// runtime each item's name, type, source position and byte offset in one TestbenchRecord, which
// all the functions here share through their void pointer. Declaration elaboration creates the
// signals, sets the clock period and instantiates the circuit on those signals; statement
// elaboration must follow, since it registers the two processes and attaches their drivers to
// signals that already exist. From then on the runtime calls the process functions, and each call
// runs from one wait to the next, keeping its place in a frame inside the record.
static const char source_file[] = "lumivex_tb";

/* ---------------------------------------------------------------------------------------------
 * Type information of the architecture's items, in source order.
 * ------------------------------------------------------------------------------------------- */
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__btn1__RTISTR[] = "btn1";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__btn2__RTISTR[] = "btn2";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__btn_n__RTISTR[] = "btn_n";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__led1__RTISTR[] = "led1";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__led2__RTISTR[] = "led2";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__led3__RTISTR[] = "led3";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__clk__RTISTR[] = "clk";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__clk_period__RTISTR[] = "clk_period";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__RTISTR[] = "lumivex_0";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTISTR[] = "clk_process";
extern "C" const char work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTISTR[] = "stimuli";

// Shorthands for two addresses used throughout the tables below. Both are constant expressions, so
// the tables that use them need no code at start-up.
static constexpr const rti_common *std_logic_type = &ieee__std_logic_1164__std_logic__RTI.common;
static constexpr const rti_common *arch_rti = &work__lumivex_tb__ARCH__arch_lumivex_tb__RTI.common;

extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__btn1__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__btn1__RTISTR,
    offsetof(TestbenchRecord, btn1.handle), std_logic_type, RTI_LINECOL(10, 12)};
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__btn2__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__btn2__RTISTR,
    offsetof(TestbenchRecord, btn2.handle), std_logic_type, RTI_LINECOL(10, 18)};
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__btn_n__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__btn_n__RTISTR,
    offsetof(TestbenchRecord, btn_n.handle), std_logic_type, RTI_LINECOL(10, 24)};
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__led1__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__led1__RTISTR,
    offsetof(TestbenchRecord, led1.handle), std_logic_type, RTI_LINECOL(10, 31)};
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__led2__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__led2__RTISTR,
    offsetof(TestbenchRecord, led2.handle), std_logic_type, RTI_LINECOL(10, 37)};
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__led3__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__led3__RTISTR,
    offsetof(TestbenchRecord, led3.handle), std_logic_type, RTI_LINECOL(10, 43)};
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__clk__RTI = {
    {RTIK_SIGNAL, 1, RTI_MODE_PLAIN, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__clk__RTISTR,
    offsetof(TestbenchRecord, clk.handle), std_logic_type, RTI_LINECOL(10, 49)};

// Unlike the signals, the offset leads straight to the stored time value, with no handle in
// between. The value is therefore readable through this entry only after DECL_ELAB has filled it
// in.
extern "C" const rtin_object work__lumivex_tb__ARCH__arch_lumivex_tb__clk_period__RTI = {
    {RTIK_CONSTANT, 1, RTI_MODE_PLAIN, 0},
    work__lumivex_tb__ARCH__arch_lumivex_tb__clk_period__RTISTR,
    offsetof(TestbenchRecord, clk_period), &std__standard__time__RTI.common, RTI_LINECOL(11, 14)};

// Links the instance label to the entity it instantiates, while the offset locates the slot in the
// parent record that leads to the child.
extern "C" const rtin_instance work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__RTI = {
    {RTIK_INSTANCE, 1, 0, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__RTISTR,
    RTI_LINECOL(14, 5), offsetof(TestbenchRecord, lumivex_0), arch_rti, &work__lumivex__RTI.common};

extern "C" const rti_common *const work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTIARRAY[] = {
    nullptr};
// The offset is that of the process's frame, the same address that STMT_ELAB passes when it
// registers the process. The count of 0 goes with the list above, which holds only its terminator.
extern "C" const rtin_block work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTISTR,
    offsetof(TestbenchRecord, clk_process), RTI_LINECOL(26, 5), arch_rti, 0,
    work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTIARRAY};

extern "C" const rti_common *const work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTIARRAY[] = {
    nullptr};
extern "C" const rtin_block work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTI = {
    {RTIK_PROCESS, 2, 0, 0}, work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTISTR,
    offsetof(TestbenchRecord, stimuli), RTI_LINECOL(35, 5), arch_rti, 0,
    work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTIARRAY};

// Eleven entries before the terminator: seven signals, one constant, one instance and two
// processes. The architecture's record in testbench/elaboration.cpp states that 11 as a literal,
// so adding or removing an item here means changing the count there too.
extern "C" const rti_common *const work__lumivex_tb__ARCH__arch_lumivex_tb__RTIARRAY[] = {
    &work__lumivex_tb__ARCH__arch_lumivex_tb__btn1__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__btn2__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__btn_n__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__led1__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__led2__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__led3__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__clk__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__clk_period__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTI.common,
    &work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTI.common,
    nullptr};

// A signal's location is its handle; a constant's its value; a process's its frame, which starts
// with the resumption state.
static_assert(offsetof(TestbenchRecord, clk.handle) == offsetof(TestbenchRecord, clk));
// The tables publish only the start of each item, so these layouts must hold: the handle comes
// first in a signal, the state precedes the driver in a frame, and the child comes first in an
// instance slot. Reordering those members stops the build here instead of giving the runtime wrong
// addresses.
static_assert(offsetof(TestbenchRecord::WaitFrame, driver) > offsetof(TestbenchRecord::WaitFrame, state));
static_assert(offsetof(TestbenchRecord, lumivex_0.child) == offsetof(TestbenchRecord, lumivex_0));

/* ---------------------------------------------------------------------------------------------
 * Elaboration.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__COMP_ELAB(void *instance)
{
    using model::PortMode;
    auto *r = static_cast<TestbenchRecord *>(instance);
    // Everything needed to build the child goes through the LASTARCH names, so this code never
    // names the circuit's architecture. The instance size is passed by address because its value
    // is defined in another source file.
    static const model::EntityBinding lumivex = {
        &work__lumivex__LASTARCH__INSTSIZE, work__lumivex__PKG_ELAB,
        work__lumivex__LASTARCH__DECL_ELAB, work__lumivex__LASTARCH__STMT_ELAB,
        work__lumivex__LASTARCH__DEFAULT_CONFIG};
    // The actuals carry no port names, so their position alone decides the connection. The order
    // is clk, btn_n, btn1, btn2 and then the leds, which differs from the order in which the
    // signals are declared.
    model::instantiate(r->lumivex_0, &work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__RTI.common,
                       lumivex,
                       {model::actual(r->clk, PortMode::in), model::actual(r->btn_n, PortMode::in),
                        model::actual(r->btn1, PortMode::in), model::actual(r->btn2, PortMode::in),
                        model::actual(r->led1, PortMode::out),
                        model::actual(r->led2, PortMode::out),
                        model::actual(r->led3, PortMode::out)});
}

extern "C" void work__lumivex_tb__ARCH__arch_lumivex_tb__DECL_ELAB(void *instance)
{
    auto *r = static_cast<TestbenchRecord *>(instance);
    // Ties the record to its architecture's description before any signal or child is created in
    // it.
    r->header.arch = arch_rti;
    work__lumivex_tb__DECL_ELAB(r);
    // The seven signals must exist before the COMP_ELAB call at the end, which passes them to the
    // circuit as actuals. No process here drives btn1 or btn2, and the circuit takes them as
    // inputs, so they keep the value they start with.
    model::create_std_logic(r->btn1, work__lumivex_tb__ARCH__arch_lumivex_tb__btn1__RTI, arch_rti, r);
    model::create_std_logic(r->btn2, work__lumivex_tb__ARCH__arch_lumivex_tb__btn2__RTI, arch_rti, r);
    model::create_std_logic(r->btn_n, work__lumivex_tb__ARCH__arch_lumivex_tb__btn_n__RTI, arch_rti, r);
    model::create_std_logic(r->led1, work__lumivex_tb__ARCH__arch_lumivex_tb__led1__RTI, arch_rti, r);
    model::create_std_logic(r->led2, work__lumivex_tb__ARCH__arch_lumivex_tb__led2__RTI, arch_rti, r);
    model::create_std_logic(r->led3, work__lumivex_tb__ARCH__arch_lumivex_tb__led3__RTI, arch_rti, r);
    model::create_std_logic(r->clk, work__lumivex_tb__ARCH__arch_lumivex_tb__clk__RTI, arch_rti, r);
    // Times are counted in femtoseconds: 83,333,000,000 fs is 83.333 us, a clock of about 12 kHz.
    // Both waits of clk_process read this field.
    r->clk_period = 83333000000;  // 83.333 us
    work__lumivex_tb__ARCH__arch_lumivex_tb__lumivex_0__COMP_ELAB(r);
}

/* ---------------------------------------------------------------------------------------------
 * clk_process (line 26): '0' for half a period (wait at line 29), '1' for half a period (wait at
 * line 31), forever. State 0 is the top of the process, 1 and 2 the two waits; the end of the
 * process loops back to the top, so state 2 resumes like state 0.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__PROC(void *instance)
{
    auto *r = static_cast<TestbenchRecord *>(instance);
    TestbenchRecord::WaitFrame &frame = r->clk_process;
    // A process cannot block inside its function, so each call does the work up to the next wait,
    // stores where to continue and returns. The runtime calls it again when the timeout has
    // passed.
    switch (frame.state) {
    case 0:
    case 2:
        model::assign(r->clk.handle, &frame.driver, STD_0);
        // The call only arranges the timeout; the process is suspended by the return below. Half
        // the period is 41,666,500,000 fs, so clk first rises at 41.6665 us and then every 83.333
        // us. The division is on integers, so an odd period would lose 1 fs in each half.
        __rt_process_wait_timeout(r->clk_period / 2, source_file, 29);
        frame.state = 1;
        return;
    case 1:
        model::assign(r->clk.handle, &frame.driver, STD_1);
        __rt_process_wait_timeout(r->clk_period / 2, source_file, 31);
        // State 2 leads back to the first branch, so the clock keeps itself going and never lets
        // the simulation run out of pending events.
        frame.state = 2;
        return;
    default:
        __rt_program_error(source_file, 26, 6);
    }
}

/* ---------------------------------------------------------------------------------------------
 * stimuli (line 35): btn_n '0' for 500 us (wait at line 38), then '1' for 500 us (wait at line 40),
 * then the final wait of line 42, after which the process is never resumed.
 * ------------------------------------------------------------------------------------------- */
extern "C" void work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__PROC(void *instance)
{
    auto *r = static_cast<TestbenchRecord *>(instance);
    TestbenchRecord::WaitFrame &frame = r->stimuli;
    // In femtoseconds, like clk_period. With that period, clk rises six times while btn_n is '0',
    // the last time at 458.3315 us, and six more times in the second phase.
    constexpr rt_time button_phase = 500000000000;  // 500 us
    switch (static_cast<uint32_t>(frame.state)) {
    case 0:
        model::assign(r->btn_n.handle, &frame.driver, STD_0);
        __rt_process_wait_timeout(button_phase, source_file, 38);
        frame.state = 1;
        return;
    case 1:
        model::assign(r->btn_n.handle, &frame.driver, STD_1);
        __rt_process_wait_timeout(button_phase, source_file, 40);
        frame.state = 2;
        return;
    case 2:
        // Reached at 1000 us. btn_n keeps its '1' because the driver is not touched again, and
        // clk_process carries on regardless.
        __rt_process_wait_exit();
        frame.state = 3;
        return;
    case 3:
        __rt_program_error(source_file, 42, 6);
    default:
        __rt_program_error(source_file, 35, 6);
    }
}

extern "C" void work__lumivex_tb__ARCH__arch_lumivex_tb__STMT_ELAB(void *instance)
{
    auto *r = static_cast<TestbenchRecord *>(instance);
    work__lumivex_tb__STMT_ELAB(r);

    // The address of the frame is handed over, so the record must outlive the simulation.
    // Registering clk_process before stimuli keeps the order of the source.
    __rt_process_register(r, work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__PROC,
                          &work__lumivex_tb__ARCH__arch_lumivex_tb__clk_process__RTI.common,
                          &r->clk_process);
    // The driver starts from the signal's own initial value, so attaching it does not by itself
    // ask for a change. The call that attaches it names no process, so keep it right after the
    // registration of the process that owns the driver.
    r->clk_process.driver = r->clk.value;
    __rt_signal_add_direct_driver(r->clk.handle, &r->clk_process.driver);
    // Makes the first call start at the top of the process, where clk is set to '0'.
    r->clk_process.state = 0;

    __rt_process_register(r, work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__PROC,
                          &work__lumivex_tb__ARCH__arch_lumivex_tb__stimuli__RTI.common,
                          &r->stimuli);
    // The same sequence for btn_n, whose only driver in this architecture is the one in the
    // stimuli frame.
    r->stimuli.driver = r->btn_n.value;
    __rt_signal_add_direct_driver(r->btn_n.handle, &r->stimuli.driver);
    r->stimuli.state = 0;
}
