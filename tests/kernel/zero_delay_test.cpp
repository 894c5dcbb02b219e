// Waits for zero time: they end in the next delta cycle at the same time, after the processes
// that the update phase resumed, in the order of the wait calls.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "kernel.h"

using fixture::Record;
using fixture::Scenario;

namespace {

using ProcessRun = std::tuple<std::string, rt_time, uint32_t>;  // process, time, delta
std::vector<ProcessRun> g_runs;

Record &rec(void *instance) { return *static_cast<Record *>(instance); }

void log_run(const char *name) {
    g_runs.emplace_back(name, rt::Kernel::current().now(), rt::Kernel::current().delta());
}

// One run of a process that waits for the given delays in turn, then ends.
template <typename State>
void wait_in_turn(const char *name, State &state, const rt_time (&delays)[3]) {
    log_run(name);
    if (state < 3)
        __rt_process_wait_timeout(delays[state++], "fix", 6);
    else
        __rt_process_wait_exit();
}

// clk <= '1' in its first run; two zero waits, a wait of 10, then the end.
void clock_body(void *instance) {
    Record &r = rec(instance);
    if (r.clock_state == 0)
        fixture::assign(r.clk, r.clock_driver, STD_1);
    wait_in_turn("clock", r.clock_state, {0, 0, 10});
}

// The same waits, without an assignment; its state is the other_driver byte.
void other_body(void *instance) { wait_in_turn("other", rec(instance).other_driver, {0, 0, 10}); }

void copy_body(void *) { log_run("copy"); }

TEST(KernelZeroDelay, ZeroWaitsResumeInTheNextDeltaInTheOrderOfTheWaitCalls) {
    g_runs.clear();
    Scenario sc;
    // Registered other first: the clock's wait of the initialization still comes second.
    sc.statements = [](Record &r) {
        r.other_driver = 0;
        __rt_process_register(&r, other_body, &fixture::other_rti.common, &r.other_driver);
        __rt_process_register(&r, clock_body, &fixture::clock_rti.common, &r.clock_state);
        __rt_signal_add_direct_driver(r.clk, &r.clock_driver);
        __rt_sensitized_process_register(&r, copy_body, &fixture::copy_rti.common, &r.copy_driver);
        __rt_process_add_sensitivity(r.clk);
    };
    const auto result = fixture::run(sc, {"--stop-time=100fs"});
    EXPECT_EQ(result.status, 0);
    const std::vector<ProcessRun> expected{
        // initialization: every process once, in registration order
        {"other", 0, 0}, {"clock", 0, 0}, {"copy", 0, 0},
        // delta 1: clk's event resumes copy in the update phase; then the zero waits end
        {"copy", 0, 1}, {"other", 0, 1}, {"clock", 0, 1},
        // delta 2: the second zero waits, in the order of their calls in delta 1
        {"other", 0, 2}, {"clock", 0, 2},
        // both waits of 10 end at 10: the order of their calls again
        {"other", 10, 0}, {"clock", 10, 0}};
    EXPECT_EQ(g_runs, expected);
}

}  // namespace
