// Updates of a resolved signal during the run: each report resolves the signal again from all
// its sources, and only a change of the resolved value is an event.
#include <cstdint>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "kernel.h"

using fixture::Record;
using fixture::Scenario;

namespace {

// time, delta, value of s, its driving value and the time of its last event
using ReaderRun = std::tuple<rt_time, uint32_t, uint8_t, uint8_t, rt_time>;
std::vector<ReaderRun> g_reader_runs;
rt_time g_last_active_at_20 = 0;
rt_time g_last_event_at_20 = 0;

Record &rec(void *instance) { return *static_cast<Record *>(instance); }

// The second source of s: 'L' at 10 fs (the other source's '1' still wins: no event), '0' at
// 20 fs (a conflict: 'X'), then the end.
void stepper_body(void *instance) {
    Record &r = rec(instance);
    switch (r.clock_state++) {
    case 0:
        break;
    case 1:
        fixture::assign(r.s, r.clock_driver, STD_L);
        break;
    default:
        g_last_active_at_20 = r.s->last_active;
        g_last_event_at_20 = r.s->last_event;
        fixture::assign(r.s, r.clock_driver, STD_0);
        __rt_process_wait_exit();
        return;
    }
    __rt_process_wait_timeout(10, "fix", 8);
}

void reader_body(void *instance) {
    const Record &r = rec(instance);
    g_reader_runs.emplace_back(rt::Kernel::current().now(), rt::Kernel::current().delta(),
                               r.s_value, r.s->driving_value.e8, r.s->last_event);
}

TEST(KernelResolvedUpdates, AReportResolvesAgainAndOnlyAChangedResolutionIsAnEvent) {
    g_reader_runs.clear();
    Scenario sc;
    sc.s_resolver = ieee__std_logic_1164__resolved_RESOLV;
    sc.statements = [](Record &r) {
        // A source that stays '1'.
        __rt_sensitized_process_register(&r, [](void *) {}, &fixture::other_rti.common,
                                         &r.other_driver);
        r.other_driver = STD_1;
        __rt_signal_add_direct_driver(r.s, &r.other_driver);
        // The stepper, also '1' at first.
        __rt_process_register(&r, stepper_body, &fixture::clock_rti.common, &r.clock_state);
        r.clock_state = 0;
        r.clock_driver = STD_1;
        __rt_signal_add_direct_driver(r.s, &r.clock_driver);
        __rt_sensitized_process_register(&r, reader_body, &fixture::copy_rti.common,
                                         &r.copy_driver);
        __rt_process_add_sensitivity(r.s);
    };
    const auto result = fixture::run(sc, {"--stop-time=100fs"});
    EXPECT_EQ(result.status, 0);
    // The reader runs at the initialization and at the conflict only.
    const std::vector<ReaderRun> expected{{0, 0, STD_1, STD_1, INT64_MIN},
                                          {20, 1, STD_X, STD_X, 20}};
    EXPECT_EQ(g_reader_runs, expected);
    // The report at 10 fs updated s (active) without an event.
    EXPECT_EQ(g_last_active_at_20, 10);
    EXPECT_EQ(g_last_event_at_20, INT64_MIN);
    EXPECT_EQ(fixture::record().s_value, STD_X);
}

}  // namespace
