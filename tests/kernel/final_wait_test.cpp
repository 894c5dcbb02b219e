// A final wait ends a process for good, even while a timed wait that it started is pending:
// that wait still ends (time advances to it), and resumes nothing.
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "kernel.h"

using fixture::Record;
using fixture::Scenario;

namespace {

using ProcessRun = std::tuple<int, rt_time>;  // which process, time
std::vector<ProcessRun> g_runs;

// Starts a wait of 10, then passes its final wait in the same run.
void quitter_body(void *) {
    g_runs.emplace_back(0, rt::Kernel::current().now());
    __rt_process_wait_timeout(10, "fix", 5);
    __rt_process_wait_exit();
}

// Waits 10 twice, then ends: the run goes on beyond the quitter's wait.
void waiter_body(void *instance) {
    Record &r = *static_cast<Record *>(instance);
    g_runs.emplace_back(1, rt::Kernel::current().now());
    if (r.clock_state++ < 2)
        __rt_process_wait_timeout(10, "fix", 6);
    else
        __rt_process_wait_exit();
}

TEST(KernelFinalWait, AProcessEndedWhileWaitingIsNotResumedByItsWait) {
    g_runs.clear();
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_process_register(&r, quitter_body, &fixture::other_rti.common, &r.other_driver);
        r.clock_state = 0;
        __rt_process_register(&r, waiter_body, &fixture::clock_rti.common, &r.clock_state);
    };
    const auto result = fixture::run(sc, {"--stop-time=100fs"});
    EXPECT_EQ(result.status, 0);
    const std::vector<ProcessRun> expected{{0, 0}, {1, 0}, {1, 10}, {1, 20}};
    EXPECT_EQ(g_runs, expected);
}

}  // namespace
