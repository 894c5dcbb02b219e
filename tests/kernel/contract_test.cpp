// The kernel refuses ABI calls that break its preconditions with a fatal internal error, instead
// of writing past its queues or the model's package slots. Each case is a fixture model that
// makes one such call through the ABI alone.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"

using fixture::Record;
using fixture::Scenario;

namespace {

Record &rec(void *instance) { return *static_cast<Record *>(instance); }

// A clock of period 20 fs on clk, as the testbench's clock process.
void clock_body(void *instance) {
    Record &r = rec(instance);
    fixture::assign(r.clk, r.clock_driver, r.clock_state % 2 ? STD_1 : STD_0);
    ++r.clock_state;
    __rt_process_wait_timeout(10, "fix", 6);
}

void register_clock(Record &r) {
    __rt_process_register(&r, clock_body, &fixture::clock_rti.common, &r.clock_state);
    __rt_signal_add_direct_driver(r.clk, &r.clock_driver);
}

// Signals created while the simulation runs, each assigned at once.
uint8_t g_late_values[4];
uint8_t g_late_drivers[4];

struct Case {
    const char *name;
    void (*statements)(Record &);
    std::string out;  // the complete standard output
};

const std::string during_run = "fix:error: simulation failed\n";
const std::string during_elaboration = "fix:error: error during elaboration\n";

const Case cases[] = {
    // A process that starts a second timed wait before the first one has ended would wake twice
    // and, one wait at a time, outgrow the queue of timed waits.
    {"second timed wait in one run",
     [](Record &r) {
         register_clock(r);
         __rt_process_register(
             &r,
             [](void *) {
                 __rt_process_wait_timeout(3, "fix", 13);
                 __rt_process_wait_timeout(5, "fix", 14);
             },
             &fixture::other_rti.common, &r.other_driver);
     },
     "fix:error: internal error: process :fix:other started a timed wait at fix line 14 while "
     "another one is pending\n" +
         during_run},
    // A process with timed waits that is also resumed by events would wait again while waiting.
    {"sensitivity of a process with timed waits",
     [](Record &r) {
         register_clock(r);
         __rt_process_register(
             &r, [](void *) { __rt_process_wait_timeout(5, "fix", 13); },
             &fixture::other_rti.common, &r.other_driver);
         __rt_process_add_sensitivity(r.clk);
     },
     "fix:error: internal error: sensitivity added to process :fix:other, which has timed "
     "waits\n" +
         during_elaboration},
    {"sensitivity before any process",
     [](Record &r) {
         __rt_process_add_sensitivity(r.clk);
         register_clock(r);
     },
     "fix:error: internal error: sensitivity added before any process was registered\n" +
         during_elaboration},
    // The fixture's top gives three package slots.
    {"more packages than slots",
     [](Record &) {
         for (int i = 0; i < 4; ++i)
             __rt_rti_add_package(&ieee__numeric_std__RTI.common);
     },
     "fix:error: internal error: package numeric_std registered beyond the 3 package slots of "
     "the top\n" +
         during_elaboration},
    // The queues are sized for the signals of the elaboration.
    {"signal created while running",
     [](Record &r) {
         register_clock(r);
         __rt_sensitized_process_register(
             &r,
             [](void *) {
                 for (int i = 0; i < 4; ++i) {
                     rt_signal *late = __rt_create_signal_e8(&g_late_values[i], nullptr, nullptr);
                     fixture::assign(late, g_late_drivers[i], STD_1);
                 }
             },
             &fixture::other_rti.common, &r.other_driver);
     },
     "fix:error: internal error: signal created after the elaboration\n" + during_run},
    {"process registered while running",
     [](Record &r) {
         __rt_sensitized_process_register(
             &r,
             [](void *instance) {
                 __rt_sensitized_process_register(instance, [](void *) {},
                                                  &fixture::copy_rti.common, nullptr);
             },
             &fixture::other_rti.common, &r.other_driver);
     },
     "fix:error: internal error: process created after the elaboration\n" + during_run},
};

// One test per case, so that a crash in one of them (as before these checks) fails that one only.
class KernelContracts : public testing::TestWithParam<Case> {};

TEST_P(KernelContracts, MisuseIsAFatalInternalError_bad) {
    Scenario sc;
    sc.statements = GetParam().statements;
    const auto result = fixture::run(sc, {"--stop-time=100fs"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, GetParam().out);
}

INSTANTIATE_TEST_SUITE_P(Abi, KernelContracts, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case> &param_info) {
                             std::string name = param_info.param.name;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

}  // namespace
