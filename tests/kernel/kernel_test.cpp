// The kernel's semantics shown on the fixture model: delta cycles, stop tests, the end of time,
// sources, fatal errors during elaboration and during the run, activity levels.
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "fixture.h"
#include "kernel.h"
#include "runtime_context.h"

using fixture::Record;
using fixture::Scenario;
using test_support::read_file;
using test_support::temp_file;

namespace {

// Runs small models on the fixture's Record through whole simulations and compares exit status,
// messages, waveform text and logged delta cycles with exact expectations. A test fills a Scenario
// whose statements register processes; fixture::run takes it with command line options and hands
// back status, out and err. Process bodies are plain functions that receive the Record as their
// instance pointer, so they pass observations back through globals or static locals, which a test
// resets before the run. Registration order matters: a process comes first, then the drivers and
// sensitivities meant for it, because those calls name no process.
struct Event {
    rt_time time;
    uint32_t delta;
    uint8_t value;
    bool operator==(const Event &) const = default;
};

// Filled by copy_body. It is a global because a process body cannot capture anything, and it
// outlives a run, so a test that reads it has to clear it first.
std::vector<Event> g_log;

// The cast holds because the registrations here pass the address of the Record as the instance; a
// process registered with another pointer must not use it.
Record &rec(void *instance) { return *static_cast<Record *>(instance); }
rt::Kernel &kernel() { return rt::Kernel::current(); }

// A clock of period 20 fs driving clk: '0' first, like the testbench's clock process.
void clock_body(void *instance) {
    Record &r = rec(instance);
    // State 0 is the first run, after which the process alternates between 1 and 2: '0' at 0, '1'
    // at 10, '0' at 20, '1' at 30. States 0 and 2 share a branch because both start a low half.
    switch (r.clock_state) {
    case 0:
    case 2:
        fixture::assign(r.clk, r.clock_driver, STD_0);
        // The wait call returns to the body, so the next state is stored after it and the return
        // is what ends this run. The process resumes from the top of the function, with
        // clock_state as its memory of where it was.
        __rt_process_wait_timeout(10, "fix", 6);
        r.clock_state = 1;
        return;
    case 1:
        fixture::assign(r.clk, r.clock_driver, STD_1);
        __rt_process_wait_timeout(10, "fix", 8);
        r.clock_state = 2;
        return;
    default:
        // No branch above stores another state, so getting here means that clock_state was
        // overwritten or did not start at 0.
        __rt_program_error("fix", 5, 6);
    }
}

void register_clock(Record &r) {
    __rt_process_register(&r, clock_body, &fixture::clock_rti.common, &r.clock_state);
    // The driver takes over the present value of clk before it is attached. The '0' of the first
    // run is then a real change, seen as an event in delta 1 of time 0.
    r.clock_driver = r.clk_value;
    __rt_signal_add_direct_driver(r.clk, &r.clock_driver);
}

// q <= clk, logging what the copier sees of clk.
void copy_body(void *instance) {
    Record &r = rec(instance);
    // The initial run in delta 0 happens without an event on clk. The test keeps it out of the
    // log, which therefore starts with delta 1.
    if (r.clk->event)
        g_log.push_back({kernel().now(), kernel().delta(), r.clk_value});
    fixture::assign(r.q, r.copy_driver, r.clk_value);
}

void register_copy(Record &r) {
    // The driver and the sensitivity below attach to this process because it is the one registered
    // last. Putting another registration in between would give them to the wrong process.
    __rt_sensitized_process_register(&r, copy_body, &fixture::copy_rti.common, &r.copy_driver);
    r.copy_driver = STD_U;
    __rt_signal_add_direct_driver(r.q, &r.copy_driver);
    __rt_process_add_sensitivity(r.clk);
}

std::vector<Event> g_q_log;
// Same pattern as copy_body, one signal further on: it logs q only when q has an event, so the
// initial run leaves no entry.
void probe_q_body(void *instance) {
    Record &r = rec(instance);
    if (r.q->event)
        g_q_log.push_back({kernel().now(), kernel().delta(), r.q_value});
}

// Follows one edge through the chain: at 10 fs the clock's wait ends in delta 0, copy_body sees
// clk in delta 1 and assigns q, and the probe sees q in delta 2. The stop at 45 fs leaves five
// clock changes, at 0, 10, 20, 30 and 40.
TEST(KernelCycle, RisingEdgeTakesOneDeltaPerAssignment) {
    g_log.clear();
    g_q_log.clear();
    Scenario sc;
    sc.statements = [](Record &r) {
        register_clock(r);
        register_copy(r);
        // The probe gets no driver, so it observes q without becoming a source of it.
        __rt_sensitized_process_register(&r, probe_q_body, &fixture::other_rti.common, &r.other_driver);
        __rt_process_add_sensitivity(r.q);
    };
    auto result = fixture::run(sc, {"--stop-time=45fs"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "fix:info: simulation stopped by --stop-time @45fs\n");
    // The clock's timed wait ends in delta 0; clk changes in delta 1, q in delta 2.
    const std::vector<Event> clk_seen{{0, 1, STD_0}, {10, 1, STD_1}, {20, 1, STD_0}, {30, 1, STD_1},
                                      {40, 1, STD_0}};
    const std::vector<Event> q_seen{{0, 2, STD_0}, {10, 2, STD_1}, {20, 2, STD_0}, {30, 2, STD_1},
                                    {40, 2, STD_0}};
    EXPECT_EQ(g_log, clk_seen);
    EXPECT_EQ(g_q_log, q_seen);
}

TEST(KernelCycle, LastValueAndEventFlagsBelongToTheCycleOfTheChange) {
    struct Seen {
        uint32_t delta;
        uint8_t event;
        uint8_t last;
        bool operator==(const Seen &) const = default;
    };
    // Static, since the process body below is a lambda without captures and can still name a
    // static local. A static keeps its contents if the test is repeated in the same program, hence
    // the clear.
    static std::vector<Seen> seen;
    seen.clear();
    Scenario sc;
    sc.statements = [](Record &r) {
        register_clock(r);
        // Runs at every change of clk and of q: clk's flags must be set only in clk's cycle.
        __rt_sensitized_process_register(
            &r,
            [](void *instance) {
                Record &x = rec(instance);
                // Keeps just the rising edge at 10 fs; the runs at time 0 would add entries of
                // their own.
                if (kernel().now() == 10)
                    seen.push_back({kernel().delta(), x.clk->event, x.clk->last_value.e8});
                // This assignment is what wakes the process a second time: q changes in delta 2.
                // That run assigns the same value again, so no third run follows.
                fixture::assign(x.q, x.copy_driver, x.clk_value);
            },
            &fixture::copy_rti.common, &r.copy_driver);
        __rt_signal_add_direct_driver(r.q, &r.copy_driver);
        __rt_process_add_sensitivity(r.clk);
        __rt_process_add_sensitivity(r.q);
    };
    auto result = fixture::run(sc, {"--stop-time=15fs"});
    EXPECT_EQ(result.status, 0);
    // In delta 1 clk has its event and its last value '0'. In delta 2 the process runs because of
    // q: the event flag of clk is cleared again, while its last value stays '0'.
    const std::vector<Seen> expected{{1, 1, STD_0}, {2, 0, STD_0}};
    EXPECT_EQ(seen, expected);
}

// A zero-delay oscillator on s never lets time advance once it starts: at the initial run when
// g_loop_start is 0, else in the delta cycle after the starter process (the clock's slot) sets q
// at g_loop_start. Each run logs the delta cycle it runs in.
rt_time g_loop_start;
// One entry for each run of the oscillator that gets past its time guard; the test clears it
// before each case.
std::vector<uint32_t> g_loop_deltas;

void oscillator_body(void *instance) {
    Record &r = rec(instance);
    // Without this return the initial run at time 0 would already assign s and start the loop,
    // whatever g_loop_start says.
    if (kernel().now() < g_loop_start)
        return;
    g_loop_deltas.push_back(kernel().delta());
    // The new value always differs from the present one: '0' becomes '1', and anything else, such
    // as the initial 'U', becomes '0'. So each run causes an event on s, which resumes this
    // process in the next delta cycle.
    fixture::assign(r.s, r.other_driver, r.s_value == STD_0 ? STD_1 : STD_0);
}

void starter_body(void *instance) {
    Record &r = rec(instance);
    // The increment makes the first run the one that waits. The second run, at g_loop_start, sets
    // q and then ends the process for good.
    if (r.clock_state++ == 0) {
        __rt_process_wait_timeout(g_loop_start, "fix", 6);
        return;
    }
    fixture::assign(r.q, r.clock_driver, STD_1);
    __rt_process_wait_exit();
}

// The statements read g_loop_start when the model is elaborated, not when this function returns,
// so a caller sets it before fixture::run.
Scenario oscillator() {
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_sensitized_process_register(&r, oscillator_body, &fixture::other_rti.common,
                                         &r.other_driver);
        __rt_signal_add_direct_driver(r.s, &r.other_driver);
        __rt_process_add_sensitivity(r.s);
        __rt_process_add_sensitivity(r.q);
        // With a start of 0 the initial run sets the loop going by itself. A starter is needed
        // only for a later start, where it wakes the oscillator through q.
        if (g_loop_start > 0) {
            __rt_process_register(&r, starter_body, &fixture::clock_rti.common, &r.clock_state);
            r.clock_driver = STD_U;
            __rt_signal_add_direct_driver(r.q, &r.clock_driver);
        }
    };
    return sc;
}

// --stop-delta=N ends a time step before its delta cycle N: the cycles 1 to N - 1 after the one
// that starts the step (delta 0: the initial run at time 0, the timed waits that end later) run.
TEST(KernelStop, StopDeltaEndsAnEndlessDeltaLoop) {
    // The five limits are tried both at time 0 and at 30 fs, because the step at time 0 begins
    // with the initial run and a later one with the end of a timed wait.
    struct Case {
        const char *option;  // none: the default limit
        uint32_t limit;
        rt_time start;       // of the loop
        const char *at;      // the time in the message
    };
    const Case cases[] = {
        {"--stop-delta=1", 1, 0, "0ms"},     {"--stop-delta=2", 2, 0, "0ms"},
        {"--stop-delta=3", 3, 0, "0ms"},     {"--stop-delta=10", 10, 0, "0ms"},
        {nullptr, 5000, 0, "0ms"},           {"--stop-delta=1", 1, 30, "30fs"},
        {"--stop-delta=2", 2, 30, "30fs"},   {"--stop-delta=3", 3, 30, "30fs"},
        {"--stop-delta=10", 10, 30, "30fs"}, {nullptr, 5000, 30, "30fs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.option ? c.option : "default") << ", loop from " << c.at);
        g_loop_start = c.start;
        g_loop_deltas.clear();
        std::vector<std::string> args;
        if (c.option != nullptr)
            args.push_back(c.option);
        // No stop time is given, so the delta limit alone ends the loop. Reaching it counts as a
        // normal stop with status 0.
        auto result = fixture::run(oscillator(), args);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, std::string("fix:info: simulation stopped @") + c.at + " by --stop-delta=" +
                                  std::to_string(c.limit) + "\n");
        // At time 0 the oscillator also runs in delta 0, the initial run; later its first run is
        // in the delta cycle after the starter's (delta 1).
        std::vector<uint32_t> expected;
        // A limit of 3 gives 0, 1, 2 for a loop from time 0 and 1, 2 for one from 30 fs. A limit
        // of 1 gives just 0 in the first case and nothing in the second.
        for (uint32_t delta = c.start == 0 ? 0 : 1; delta < c.limit; ++delta)
            expected.push_back(delta);
        EXPECT_EQ(g_loop_deltas, expected);
    }
}

// The clock has steps at 20 and 30 fs and none at 25. The message still has to name 25 fs, the
// requested time, and not that of the last step.
TEST(KernelStop, StopTimeBetweenEventsEndsAtTheStopTime) {
    Scenario sc;
    sc.statements = [](Record &r) { register_clock(r); };
    const std::string vcd = temp_file("stop.vcd");
    auto result = fixture::run(sc, {"--stop-time=25fs", "--vcd=" + vcd});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "fix:info: simulation stopped by --stop-time @25fs\n");
    const std::string text = read_file(vcd);
    // The step at 20 fs is recorded; nothing beyond the stop time.
    EXPECT_NE(text.find("#20\n"), std::string::npos);
    EXPECT_EQ(text.find("#30\n"), std::string::npos);
}

// Wake-up times are 0, RT_TIME_HIGH - 100 and, after the wait of 100, exactly RT_TIME_HIGH. The
// third run asks for 1 more, which lies beyond the range. The run then ends normally and without a
// message, as nothing is left to wake.
TEST(KernelStop, WithoutStopTimeTheRunEndsAfterALastCycleAtTheLargestTime) {
    static std::vector<rt_time> calls;
    calls.clear();
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_process_register(
            &r,
            [](void *instance) {
                Record &x = rec(instance);
                calls.push_back(kernel().now());
                // Indexed by clock_state, which stays within 0 to 2 because the third wait never
                // ends. A fourth run would need a fourth entry.
                const rt_time delays[] = {RT_TIME_HIGH - 100, 100, 1};
                // The value alternates with the state, so clk changes at the largest time too and
                // the waveform has a step to record there.
                fixture::assign(x.clk, x.clock_driver, x.clock_state % 2 ? STD_1 : STD_0);
                __rt_process_wait_timeout(delays[x.clock_state], "fix", 6);
                ++x.clock_state;
            },
            &fixture::clock_rti.common, &r.clock_state);
        __rt_signal_add_direct_driver(r.clk, &r.clock_driver);
    };
    const std::string vcd = temp_file("end.vcd");
    auto result = fixture::run(sc, {"--vcd=" + vcd});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    // A wait that ends exactly at the largest time is taken; one beyond it never ends.
    const std::vector<rt_time> expected{0, RT_TIME_HIGH - 100, RT_TIME_HIGH};
    EXPECT_EQ(calls, expected);
    EXPECT_NE(read_file(vcd).find("#9223372036854775807\n"), std::string::npos);
}

// ---- Sources -------------------------------------------------------------------------------

void drive_s_from(Record &r, const rtin_block &rti, uint8_t &driver, uint8_t value) {
    // The body is empty because the source needs no run to have an effect: the value stored in the
    // driver before it is attached is what s starts with. The driver's address also serves as the
    // process's state pointer.
    __rt_sensitized_process_register(&r, [](void *) {}, &rti.common, &driver);
    driver = value;
    __rt_signal_add_direct_driver(r.s, &driver);
}

// The scenario names no resolver for s, so a second process driving it is an error. The signal's
// name goes to the error stream and the messages go to the standard output, so the two are
// compared separately.
TEST(KernelSources, UnresolvedSignalWithTwoSourcesEndsTheElaboration) {
    Scenario sc;
    sc.statements = [](Record &r) {
        drive_s_from(r, fixture::copy_rti, r.copy_driver, STD_0);
        drive_s_from(r, fixture::other_rti, r.other_driver, STD_1);
    };
    auto result = fixture::run(sc, {});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "for signal: :fix:s\n");
    EXPECT_EQ(result.out,
              "fix:error: several sources for unresolved signal\n"
              "fix:error: error during elaboration\n");
}

// Sources are counted by process and not by registration call. The second call passes the same
// driver for the process registered last, so s keeps one source and needs no resolver.
TEST(KernelSources, RepeatedDriverOfOneProcessIsOneSource) {
    Scenario sc;
    sc.statements = [](Record &r) {
        drive_s_from(r, fixture::other_rti, r.other_driver, STD_1);
        __rt_signal_add_direct_driver(r.s, &r.other_driver);
    };
    auto result = fixture::run(sc, {"--stop-time=0fs"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fixture::record().s_value, STD_1);
}

int g_resolver_calls = 0;
// Passes its arguments through to the library's resolver and returns that result unchanged, so
// counting does not alter what s becomes.
uint8_t counting_resolved(void *instance, const uint8_t *values, uint32_t count) {
    ++g_resolver_calls;
    return ieee__std_logic_1164__resolved_RESOLV(instance, values, count);
}

TEST(KernelSources, ResolvedSignalCombinesItsSourcesAndASingleSourceIsNotResolved) {
    struct Case {
        int sources;
        uint8_t expected;
        bool resolver_runs;
    };
    // A lone '1' reaches s as it is, with no call of the resolver. '1' against '0' has to go
    // through it and gives 'X'.
    const Case cases[] = {{1, STD_1, false}, {2, STD_X, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sources);
        g_resolver_calls = 0;
        Scenario sc;
        sc.s_resolver = counting_resolved;
        // Captured by value below: unlike a process body, the statements of a Scenario may carry
        // captures.
        const int sources = c.sources;
        sc.statements = [sources](Record &r) {
            drive_s_from(r, fixture::other_rti, r.other_driver, STD_1);
            if (sources == 2)
                drive_s_from(r, fixture::copy_rti, r.copy_driver, STD_0);
        };
        auto result = fixture::run(sc, {"--stop-time=0fs"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(fixture::record().s_value, c.expected);
        // Compares just whether the resolver ran; how often it is called is left open.
        EXPECT_EQ(g_resolver_calls > 0, c.resolver_runs);
    }
}

// ---- Fatal errors --------------------------------------------------------------------------

TEST(KernelErrors, FatalErrorsWhileRunningRunTheFinishStepsAndFail) {
    // A case pairs a failing body with the kind of process it runs in. The kind matters: a wait of
    // 1 is an error here purely because the process is sensitized.
    struct Case {
        const char *name;
        void (*body)(void *);
        bool sensitized;
        std::vector<std::string> args;
        std::string out;
    };
    const Case cases[] = {
        {"negative delay", [](void *) { __rt_process_wait_timeout(-1, "fix", 7); }, false, {},
         "fix:error: negative timeout clause at fix line 7\n"},
        {"wait in sensitized process", [](void *) { __rt_process_wait_timeout(1, "fix", 7); }, true,
         {}, "fix:error: wait statement in a sensitized process\n"},
        {"exit in sensitized process", [](void *) { __rt_process_wait_exit(); }, true, {},
         "fix:error: wait statement in a sensitized process\n"},
        {"program error", [](void *) { __rt_program_error("lumivex_tb", 26, 6); }, false, {},
         "fix:error: unknown error code 6 at lumivex_tb:26\n"},
        {"bound check", [](void *) { __rt_bound_check_failed("lumivex", 26); }, true, {},
         "fix:error: bound check failure at lumivex:26\nin process :fix:other\n"},
        {"stack2 left non-empty", [](void *) { (void)__rt_stack2_mark(); rt::stack2().allocate(8); },
         true, {"--checks"}, "fix:error: non-empty stack2\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The process registration takes a plain function pointer, current->body, and the lambda
        // without captures finds the case through this static. It is set anew in each round,
        // before the run.
        static const Case *current;
        current = &c;
        Scenario sc;
        sc.statements = [](Record &r) {
            if (current->sensitized)
                __rt_sensitized_process_register(&r, current->body, &fixture::other_rti.common,
                                                 &r.other_driver);
            else
                __rt_process_register(&r, current->body, &fixture::other_rti.common, &r.other_driver);
        };
        auto result = fixture::run(sc, c.args);
        EXPECT_EQ(result.status, 1);
        // The specific error comes first and the closing line after it. Errors during the run
        // close with "simulation failed", those before it with "error during elaboration".
        EXPECT_EQ(result.out, c.out + "fix:error: simulation failed\n");
    }
}

// The body allocates 8 bytes on the secondary stack and never releases them. With --checks such a
// leftover is fatal, as a case above shows; without it the run ends with status 0.
TEST(KernelErrors, StackLeftNonEmptyIsNotCheckedWithoutChecks) {
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_sensitized_process_register(
            &r, [](void *) { rt::stack2().allocate(8); }, &fixture::other_rti.common, &r.other_driver);
    };
    EXPECT_EQ(fixture::run(sc, {}).status, 0);
}

TEST(KernelErrors, ProgramErrorLeavesACompleteWaveformFile) {
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_process_register(
            &r,
            [](void *instance) {
                Record &x = rec(instance);
                // Tested before the assignment, so clk does not change at 30 fs and the last
                // recorded step is the one at 20.
                if (kernel().now() == 30)
                    __rt_program_error("lumivex_tb", 26, 6);
                // The driver itself is the memory here: 'U' gives '0' at time 0, then '1' at 10
                // and '0' at 20. The new value is computed from the old driver before assign
                // receives it.
                fixture::assign(x.clk, x.clock_driver, x.clock_driver == STD_0 ? STD_1 : STD_0);
                __rt_process_wait_timeout(10, "fix", 6);
            },
            &fixture::clock_rti.common, &r.clock_state);
        r.clock_driver = STD_U;
        __rt_signal_add_direct_driver(r.clk, &r.clock_driver);
    };
    const std::string vcd = temp_file("failed.vcd");
    auto result = fixture::run(sc, {"--vcd=" + vcd});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "fix:error: unknown error code 6 at lumivex_tb:26\nfix:error: simulation failed\n");
    const std::string text = read_file(vcd);
    EXPECT_NE(text.find("$enddefinitions $end"), std::string::npos);
    // Every step simulated before the error is in the file: clk '0', '1', '0' at 0, 10, 20.
    for (const char *step : {"#0\n", "#10\n", "#20\n"})
        EXPECT_NE(text.find(step), std::string::npos) << step;
    // The file has to end with a complete line even though the run was cut short.
    EXPECT_EQ(text.back(), '\n');
}

// The top entity has no generic called width, so the option is rejected while the model is being
// elaborated. The flag proves that not even the initial run of the process took place.
TEST(KernelElaboration, GenericOverrideOfAnUnknownGenericEndsTheElaboration) {
    static bool ran;
    ran = false;
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_sensitized_process_register(&r, [](void *) { ran = true; }, &fixture::other_rti.common,
                                         &r.other_driver);
    };
    auto result = fixture::run(sc, {"-gwidth=4"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out,
              "fix:error: cannot find in top entity generic 'width'\n"
              "fix:error: error during elaboration\n");
    EXPECT_FALSE(ran);
}

// The failing strings differ from the accepted "93iT-" in one character each: the third, the
// fourth, or the fifth, which selects the time unit. An empty Scenario is enough, since the flags
// are what is tested.
TEST(KernelElaboration, FlagStringIsChecked) {
    struct Case {
        const char *flags;
        std::string out;
        int status;
    };
    const Case cases[] = {
        {"93iT-", "", 0},
        {"93iTf", "", 0},
        {"93xT-", "fix:error: runtime is not consistent with the flags used for your design\n", 1},
        {"93ix-", "fix:error: runtime is not consistent with the flags used for your design\n", 1},
        {"93iT?", "fix:error: unhandled time resolution\n", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        auto result = fixture::run(Scenario{}, {"--stop-time=0fs"}, c.flags);
        EXPECT_EQ(result.status, c.status);
        // For accepted flags the output is not compared, so the empty text in those two cases is a
        // placeholder and not an expectation.
        if (c.status != 0) {
            EXPECT_EQ(result.out, c.out);
        }
    }
}

// The process reads has_active of clk in its initial run, so a stop at time 0 is enough. The
// levels none and min both leave it 0 here; all sets it to 1.
TEST(KernelActivity, ActivityLevelDecidesWhichSignalsReportEveryAssignment) {
    struct Case {
        const char *option;
        uint8_t has_active;
    };
    const Case cases[] = {{"--activity=none", 0}, {"--activity=min", 0}, {"--activity=all", 1}};
    static uint8_t seen;
    Scenario sc;
    sc.statements = [](Record &r) {
        __rt_sensitized_process_register(
            &r, [](void *i) { seen = rec(i).clk->has_active; }, &fixture::other_rti.common,
            &r.other_driver);
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.option);
        // 2 is neither of the expected values, so a process that never ran would fail the
        // comparison and not pass on the result of the previous case.
        seen = 2;
        auto result = fixture::run(sc, {c.option, "--stop-time=0fs"});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(seen, c.has_active);
    }
}

TEST(KernelActivity, UnchangedAssignmentUnderActivityAllUpdatesWithoutEvent) {
    static int copies;
    copies = 0;
    Scenario sc;
    sc.statements = [](Record &r) {
        // other assigns '0' to s at every change of clk; copy counts events of s.
        register_clock(r);
        // Its initial run already assigns '0', which changes s from 'U'. The runs at later clock
        // changes, such as those at 10 and 20 fs, assign '0' again: an update of s without an
        // event.
        __rt_sensitized_process_register(
            &r, [](void *i) { fixture::assign(rec(i).s, rec(i).other_driver, STD_0); },
            &fixture::other_rti.common, &r.other_driver);
        __rt_signal_add_direct_driver(r.s, &r.other_driver);
        __rt_process_add_sensitivity(r.clk);
        // Adds the event flag and does not count runs, so a run without an event on s, such as the
        // initial one, adds 0.
        __rt_sensitized_process_register(
            &r, [](void *i) { copies += rec(i).s->event; }, &fixture::copy_rti.common,
            &r.copy_driver);
        __rt_process_add_sensitivity(r.s);
    };
    auto result = fixture::run(sc, {"--activity=all", "--stop-time=50fs"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(copies, 1);  // only 'U' -> '0' is an event
}

}  // namespace

namespace {

// The clock counts in units, so its wait of 10 means 10 fs, 10 ps or 10 s depending on the flags.
// The stop time carries its own unit and is converted: 30sec is 30 units under 's' and is reported
// as 30000ms.
TEST(KernelElaboration, TheFlagStringSelectsTheUnitOfTime) {
    struct Case {
        const char *flags;
        std::string stop;       // --stop-time value
        std::string out;        // the closing message
        std::string timescale;  // in the VCD
        const char *first_rise; // the clock (period 20 units) first rises at 10 units
    };
    const Case cases[] = {
        {"93iT-", "25fs", "fix:info: simulation stopped by --stop-time @25fs\n", "1 fs", "#10\n"},
        {"93iTp", "25ps", "fix:info: simulation stopped by --stop-time @25ps\n", "1 ps", "#10\n"},
        // 1500 ps is 1 whole ns and a half: the run stops after the last step not beyond it.
        {"93iTn", "1500ps", "fix:info: simulation stopped by --stop-time @1ns\n", "1 ns", "#0\n"},
        {"93iTs", "30sec", "fix:info: simulation stopped by --stop-time @30000ms\n", "1 s", "#10\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.flags);
        Scenario sc;
        sc.statements = [](Record &r) { register_clock(r); };
        // The fifth flag character names the unit and differs between the cases, so it gives each
        // one its own waveform file, such as resolution_p.vcd.
        const std::string vcd = temp_file(std::string("resolution_") + c.flags[4] + ".vcd");
        auto result = fixture::run(sc, {"--stop-time=" + c.stop, "--vcd=" + vcd}, c.flags);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, c.out);
        const std::string text = read_file(vcd);
        EXPECT_NE(text.find("$timescale " + c.timescale + " $end"), std::string::npos);
        // Under "93iTn" the run stops at 1 unit, before the clock's first rise at 10, so that case
        // looks for the step at time 0 instead.
        EXPECT_NE(text.find(c.first_rise), std::string::npos);
    }
}

}  // namespace
