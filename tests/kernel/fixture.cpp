// The kernel tests' fixture model and its runner.
#include "fixture.h"

#include <cstddef>
#include <gtest/gtest.h>

#include "program.h"

extern "C" {
// The standard packages name these library records as their parents; the model defines them.
const rtin_library std__RTI = {{RTIK_LIBRARY, 0, 0, 0}, "std"};
const rtin_library ieee__RTI = {{RTIK_LIBRARY, 1, 0, 0}, "ieee"};
}

namespace fixture {

namespace {

const rtin_library work = {{RTIK_LIBRARY, 1, 0, 0}, "work"};
// Only the closing null, which agrees with the child count of 0 in the record below.
const rti_common *const entity_children[] = {nullptr};
const rtin_block_filename entity_rti = {
    {RTIK_ENTITY, 1, 0, 0}, "fix", 0, RTI_LINECOL(1, 8), &work.common, 0, entity_children, "fix"};

// Only takes an address, so it can run while the records below are being initialized, whatever the
// state of the record it points to.
const rti_common *std_logic() { return &ieee__std_logic_1164__std_logic__RTI.common; }

// The offset is that of the handle field clk, not of its value byte clk_value; q and s follow the
// same rule.
const rtin_object clk_rti = {{RTIK_SIGNAL, 1, 0, 0}, "clk", offsetof(Record, clk), std_logic(),
                             RTI_LINECOL(3, 8)};
const rtin_object q_rti = {{RTIK_SIGNAL, 1, 0, 0}, "q", offsetof(Record, q), std_logic(),
                           RTI_LINECOL(3, 13)};
const rtin_object s_rti = {{RTIK_SIGNAL, 1, 0, 0}, "s", offsetof(Record, s), std_logic(),
                           RTI_LINECOL(3, 16)};
const rti_common *const no_children[] = {nullptr};

}  // namespace

// The offset is that of the first field of the process's frame. The three process records are
// visible outside this file because tests register their processes under them.
const rtin_block clock_rti = {{RTIK_PROCESS, 2, 0, 0}, "clock", offsetof(Record, clock_state),
                              RTI_LINECOL(5, 3), &arch_rti.common, 0, no_children};
const rtin_block copy_rti = {{RTIK_PROCESS, 2, 0, 0}, "copy", offsetof(Record, copy_driver),
                             RTI_LINECOL(9, 3), &arch_rti.common, 0, no_children};
const rtin_block other_rti = {{RTIK_PROCESS, 2, 0, 0}, "other", offsetof(Record, other_driver),
                              RTI_LINECOL(12, 3), &arch_rti.common, 0, no_children};

namespace {
// arch_rti counts 6 children, without the closing null; a new child needs both this list and that
// count changed.
const rti_common *const arch_children[] = {&clk_rti.common, &q_rti.common, &s_rti.common,
                                           &clock_rti.common, &copy_rti.common, &other_rti.common,
                                           nullptr};
}  // namespace

const rtin_block_filename arch_rti = {
    {RTIK_ARCHITECTURE, 1, 0, 0}, "arch_fix", 0, RTI_LINECOL(2, 14), &entity_rti.common, 6,
    arch_children, "fix"};

namespace {

// elaborate takes no arguments, so run passes the scenario through this pointer, which is set only
// while a run lasts.
const Scenario *g_scenario = nullptr;
Record *g_record = nullptr;
// The size must match the slot count given to __rt_rti_add_top.
const rti_common *g_slots[3];

// Names the signal, sets its initial 'U', then creates it. The creating call receives no name, and
// it is given the address of the value, so value must refer to storage that outlasts the run.
void create(Record &r, const rtin_object &rti, rt_signal *&handle, uint8_t &value,
            rt_resolver_e8 resolver) {
    __rt_signal_name_rti(&rti.common, &arch_rti.common, &r);
    value = STD_U;
    handle = __rt_create_signal_e8(&value, resolver, nullptr);
}

// The fixture keeps its record itself, so that a test can read it after the run.
Record g_storage;

// Stands in for the compiled model's elaboration. It first resets the record and the slots, which
// are static and would otherwise carry over from an earlier run in the same test program.
void elaborate() {
    g_storage = Record{};
    Record *r = &g_storage;
    g_record = r;
    for (auto &slot : g_slots)
        slot = nullptr;
    __rt_rti_add_top(3, g_slots, &arch_rti.common, r);
    __rt_init_top_generics();
    r->arch = &arch_rti.common;
    create(*r, clk_rti, r->clk, r->clk_value, ieee__std_logic_1164__resolved_RESOLV);
    create(*r, q_rti, r->q, r->q_value, ieee__std_logic_1164__resolved_RESOLV);
    create(*r, s_rti, r->s, r->s_value, g_scenario->s_resolver);
    // The hook comes last because it uses the signal handles. An empty std::function must be
    // skipped, as calling it would throw.
    if (g_scenario->statements)
        g_scenario->statements(*r);
}

}  // namespace

// Valid only once a run has elaborated the fixture; the contents stay readable until the next
// elaboration resets them.
Record &record() { return *g_record; }

void assign(rt_signal *sig, uint8_t &driver, uint8_t value) {
    // The driver byte is written first, because the call below passes only the signal and not the
    // new value.
    driver = value;
    // An assignment of the value already driven is dropped, such as '0' onto '0', unless
    // has_active is set.
    if (sig->has_active || sig->driving_value.e8 != value)
        __rt_signal_direct_assign(sig);
}

Result run(const Scenario &scenario, std::vector<std::string> args, const char *flag_string) {
    g_scenario = &scenario;
    // argv borrows the characters of args, which is a by-value parameter and so lives until the
    // run is over.
    std::vector<const char *> argv{"fix"};
    for (auto &a : args)
        argv.push_back(a.c_str());
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int status = rt::program_main(static_cast<int>(argv.size()), argv.data(),
                                       rt::ModelEntry{elaborate, flag_string});
    Result result{status, testing::internal::GetCapturedStdout(),
                  testing::internal::GetCapturedStderr()};
    // The scenario belongs to the caller and may be gone after the return, so no pointer to it is
    // kept.
    g_scenario = nullptr;
    return result;
}

}  // namespace fixture
