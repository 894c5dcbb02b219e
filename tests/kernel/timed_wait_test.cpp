// Timed waits end in the order of (wake-up time, order of the wait calls), whether the queue
// holds one wait or several: the earliest wait is kept apart from the heap of the others, so the
// cases below make a second wait arrive while the first is pending, tie with it, come before it,
// and be the one displaced into the heap.
#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "fixture.h"
#include "kernel.h"
#include "timed_wait_queue.h"

using fixture::Record;
using fixture::Scenario;

namespace {

using ProcessRun = std::tuple<std::string, rt_time, uint32_t>;  // process, time, delta

struct Case {
    const char *name;
    std::vector<rt_time> delays[3];      // the waits of a, b and c in turn; then each ends
    std::vector<ProcessRun> after_init;  // the runs after the initialization's a, b, c
};

const Case *g_case = nullptr;
std::vector<ProcessRun> g_runs;
std::size_t g_next_wait[3];

// One run of process i: logs it, then starts its next wait or ends.
void step(int i, const char *name) {
    g_runs.emplace_back(name, rt::Kernel::current().now(), rt::Kernel::current().delta());
    const std::vector<rt_time> &delays = g_case->delays[i];
    if (g_next_wait[i] < delays.size())
        __rt_process_wait_timeout(delays[g_next_wait[i]++], "fix", 7);
    else
        __rt_process_wait_exit();
}

void a_body(void *) { step(0, "a"); }
void b_body(void *) { step(1, "b"); }
void c_body(void *) { step(2, "c"); }

TEST(KernelTimedWaits, WaitsEndByTimeThenByTheOrderOfTheirCalls) {
    // The initialization runs a, b, c in this order, so their first waits are called in it.
    const Case cases[] = {
        {"two waits end at the same time", {{10}, {10}, {}},
         {{"a", 10, 0}, {"b", 10, 0}}},
        {"a second wait ends before the pending one", {{10}, {5}, {}},
         {{"b", 5, 0}, {"a", 10, 0}}},
        {"the displaced wait keeps its place before a later call", {{10}, {5}, {10}},
         {{"b", 5, 0}, {"a", 10, 0}, {"c", 10, 0}}},
        {"the displaced wait keeps its place after an earlier tie", {{10}, {10}, {5}},
         {{"c", 5, 0}, {"a", 10, 0}, {"b", 10, 0}}},
        {"a wait called when the first ends ties with a waiting one", {{5, 5}, {10}, {}},
         {{"a", 5, 0}, {"b", 10, 0}, {"a", 10, 0}}},
        {"zero waits among timed ones", {{0, 10}, {10}, {0}},
         {{"a", 0, 1}, {"c", 0, 1}, {"b", 10, 0}, {"a", 10, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        g_case = &c;
        g_runs.clear();
        std::fill(std::begin(g_next_wait), std::end(g_next_wait), 0);
        Scenario sc;
        sc.statements = [](Record &r) {
            __rt_process_register(&r, a_body, &fixture::clock_rti.common, &r.clock_state);
            __rt_process_register(&r, b_body, &fixture::other_rti.common, &r.other_driver);
            __rt_process_register(&r, c_body, &fixture::copy_rti.common, &r.copy_driver);
        };
        const auto result = fixture::run(sc, {"--stop-time=100fs"});
        EXPECT_EQ(result.status, 0) << result.err;
        std::vector<ProcessRun> expected{{"a", 0, 0}, {"b", 0, 0}, {"c", 0, 0}};
        expected.insert(expected.end(), c.after_init.begin(), c.after_init.end());
        EXPECT_EQ(g_runs, expected);
    }
    g_case = nullptr;
}

// The queue itself against a sorted list, with pushes and pops interleaved at random and many
// equal times, so that every path (first slot, heap, displacement, refill) meets ties.
TEST(TimedWaitQueue, PopsInTimeThenCallOrderAgainstASortedList) {
    constexpr std::size_t capacity = 8;
    std::vector<rt::Process> processes(capacity);
    std::mt19937 random(12);
    rt::TimedWaitQueue queue;
    queue.reserve(capacity);
    using Pending = std::tuple<rt_time, uint64_t, rt::Process *>;
    std::vector<Pending> reference;
    std::vector<rt::Process *> idle;
    for (rt::Process &p : processes)
        idle.push_back(&p);
    uint64_t calls = 0;
    rt_time now = 0;
    for (int round = 0; round < 20000; ++round) {
        const bool push = !idle.empty() && (reference.empty() || random() % 2 == 0);
        if (push) {
            rt::Process *p = idle.back();
            idle.pop_back();
            const rt_time time = now + static_cast<rt_time>(random() % 4);
            queue.push(time, p);
            reference.emplace_back(time, calls++, p);
        } else {
            const auto first = std::min_element(reference.begin(), reference.end());
            ASSERT_EQ(queue.next_time(), std::get<0>(*first)) << "round " << round;
            now = std::get<0>(*first);
            ASSERT_EQ(queue.pop(), std::get<2>(*first)) << "round " << round;
            idle.push_back(std::get<2>(*first));
            reference.erase(first);
        }
        ASSERT_EQ(queue.empty(), reference.empty());
    }
    EXPECT_EQ(rt::TimedWaitQueue().next_time(), rt::TimedWaitQueue::no_wait);
}

}  // namespace
