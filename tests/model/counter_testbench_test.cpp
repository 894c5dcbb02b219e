// The counter compteur_base in its own bench: what an edge does for each combination of reset,
// raz, ce and clock values, the wrap at all ones, metavalues, which elements an increment
// updates, and count following count_int one delta cycle later.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "counter_testbench.h"
#include "files.h"
#include "vcd_reader.h"

namespace unit_tb {
namespace {

std::vector<CounterRow> operator+(std::vector<CounterRow> rows,
                                  const std::vector<CounterRow> &more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool ends_with(const std::string &text, const std::string &end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const std::string metavalue_warning =
    ":(assertion warning): NUMERIC_STD.\"=\": metavalue detected, returning FALSE";

// Each case starts from a count of 3 with clk '0', ce '1', raz and reset '0'; its last row is
// the one under test. `written` says whether P0 writes its drivers in that row: with
// --activity=all every write is reported, so count_int is updated exactly when P0 writes.
TEST(CounterEdges, ResetRazCeAndClockDecideBetweenCountingHoldingAndClearing) {
    struct Case {
        const char *name;
        std::vector<CounterRow> rows;
        uint32_t count;
        bool written;
    };
    const Case cases[] = {
        {"enabled rising edge", {{.clk = '1'}}, 4, true},
        {"reset '1' arriving with the edge clears", {{.clk = '1', .reset = '1'}}, 0, true},
        {"reset held at '1' through an edge keeps zero", {{.reset = '1'}, {.clk = '1'}}, 0, true},
        {"reset 'H' is no reset", {{.reset = 'H'}, {.clk = '1'}}, 4, true},
        {"reset released without a clock event", {{.reset = '1'}, {.reset = '0'}}, 0, false},
        {"raz takes precedence over ce", {{.raz = '1'}, {.clk = '1'}}, 0, true},
        {"raz clears with ce '0'", {{.ce = '0', .raz = '1'}, {.clk = '1'}}, 0, true},
        {"raz 'H' is no clear", {{.raz = 'H'}, {.clk = '1'}}, 4, true},
        {"ce '0' holds", {{.ce = '0'}, {.clk = '1'}}, 3, false},
        {"ce 'U' holds", {{.ce = 'U'}, {.clk = '1'}}, 3, false},
        {"ce 'H' holds", {{.ce = 'H'}, {.clk = '1'}}, 3, false},
        {"raz and ce 'U' hold", {{.ce = 'U', .raz = 'U'}, {.clk = '1'}}, 3, false},
        {"clk '0' to 'H' is a rising edge", {{.clk = 'H'}}, 4, true},
        {"clk 'L' to '1' is a rising edge", {{.clk = 'L'}, {.clk = '1'}}, 4, true},
        {"clk 'L' to 'H' is a rising edge", {{.clk = 'L'}, {.clk = 'H'}}, 4, true},
        {"clk 'U' to '1' is no edge", {{.clk = 'U'}, {.clk = '1'}}, 3, false},
        {"clk 'X' to '1' is no edge", {{.clk = 'X'}, {.clk = '1'}}, 3, false},
        {"clk 'Z' to '1' is no edge", {{.clk = 'Z'}, {.clk = '1'}}, 3, false},
        {"clk '1' to 'H' is no edge", {{.clk = '1'}, {.clk = 'H'}}, 4, false},
        {"falling edge", {{.clk = '1'}, {.clk = '0'}}, 4, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CounterRow> rows = counted_to(3) + c.rows;
        const int32_t first = static_cast<int32_t>(counted_to(3).size());
        const int32_t last = static_cast<int32_t>(rows.size()) - 1;

        CounterRun run = run_counter(rows);
        EXPECT_EQ(run.outcome.status, 0);
        EXPECT_EQ(run.outcome.out, "");
        EXPECT_EQ(run.at(first, 0).count_int, number(3)) << "count before the case's rows";
        EXPECT_EQ(run.after(last).count_int, number(c.count));
        EXPECT_EQ(run.after(last).count, number(c.count));
        // Unless the activity is watched, only the elements that change are reported.
        EXPECT_EQ(run.at(last, 2).count_int_active, run.at(last, 2).count_int_event);

        CounterRun watched = run_counter(rows, {"--activity=all"});
        EXPECT_EQ(watched.after(last).count_int, number(c.count));
        EXPECT_EQ(watched.at(last, 2).count_int_active, c.written ? every_element : 0u);
    }
}

TEST(CounterEdges, IncrementFromSevenToEightUpdatesOnlyTheFourLowestElements) {
    struct Case {
        std::vector<std::string> args;
        uint32_t updated;
    };
    const Case cases[] = {
        {{}, elements(0, 3)},
        {{"--activity=min"}, elements(0, 3)},
        {{"--activity=all"}, every_element},  // every assignment is reported
    };
    const std::vector<CounterRow> rows = counted_to(7) + std::vector<CounterRow>{{.clk = '1'}};
    const int32_t edge = static_cast<int32_t>(rows.size()) - 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "default" : c.args[0]);
        CounterRun run = run_counter(rows, c.args);
        EXPECT_EQ(run.at(edge, 0).count_int, number(7));
        // clk rises in delta 1; P0's writes take effect in delta 2, P1's in delta 3.
        const CounterView &register_update = run.at(edge, 2);
        EXPECT_EQ(register_update.count_int, number(8));
        EXPECT_EQ(register_update.count_int_event, elements(0, 3));
        EXPECT_EQ(register_update.count_int_active, c.updated);
        const CounterView &output_update = run.at(edge, 3);
        EXPECT_EQ(output_update.count, number(8));
        EXPECT_EQ(output_update.count_event, elements(0, 3));
        EXPECT_EQ(output_update.count_active, c.updated);
    }
}

// Counting to 268435454 would take as many edges: the bench loads the register (see load()).
TEST(CounterEdges, AllOnesIsReachedThroughTheSumAndWrapsToZeroWithoutWarning) {
    const std::vector<CounterRow> rows =
        counted_to(0) + std::vector<CounterRow>{{.load = 268435454},
                                                {.clk = '1'},
                                                {.clk = '0'},
                                                {.clk = '1'},
                                                {.clk = '0'},
                                                {.clk = '1'}};
    // --checks: every run of P0 leaves the secondary stack as it found it.
    CounterRun run = run_counter(rows, {"--checks"});
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.outcome.out, "");
    EXPECT_EQ(run.after(2).count_int, number(268435454));
    EXPECT_EQ(run.after(3).count_int, number(268435455));
    EXPECT_EQ(run.after(3).count, all('1'));
    EXPECT_EQ(run.after(5).count_int, number(0));
    EXPECT_EQ(run.after(5).count, number(0));
    EXPECT_EQ(run.after(7).count_int, number(1));
}

// Without a reset count_int keeps its 28 'U': each enabled edge warns once and stores 28 'X',
// until raz clears it.
TEST(CounterMetavalues, EveryEnabledEdgeWarnsOnceAndStoresXUntilAClear) {
    const std::vector<CounterRow> rows = {
        {.clk = '0', .reset = '0', .ce = '1', .raz = '0'},  // 0 fs
        {.clk = '1'},                                       // 10 fs: warning, 'X'
        {.clk = '0'},
        {.clk = '1'},                                       // 30 fs: warning, 'X' again
        {.clk = '0', .raz = '1'},
        {.clk = '1'},                                       // 50 fs: cleared
        {.clk = '0', .raz = '0'},
        {.clk = '1'},                                       // 70 fs: 1, no warning
    };
    struct Case {
        std::vector<std::string> args;
        std::vector<std::string> warning_times;
    };
    const Case cases[] = {
        {{}, {"@10fs", "@30fs"}},
        {{"--ieee-asserts=enable"}, {"@10fs", "@30fs"}},
        {{"--ieee-asserts=disable"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.empty() ? "default" : c.args[0]);
        CounterRun run = run_counter(rows, c.args);
        EXPECT_EQ(run.outcome.status, 0);
        const std::vector<std::string> lines = lines_of(run.outcome.out);
        ASSERT_EQ(lines.size(), c.warning_times.size()) << run.outcome.out;
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(ends_with(lines[i], ":" + c.warning_times[i] + metavalue_warning))
                << lines[i];

        EXPECT_EQ(run.at(1, 0).count_int, all('U'));
        EXPECT_EQ(run.after(1).count_int, all('X'));
        EXPECT_EQ(run.after(1).count, all('X'));
        EXPECT_EQ(run.after(3).count_int, all('X'));
        EXPECT_EQ(run.after(5).count_int, number(0));
        EXPECT_EQ(run.after(7).count_int, number(1));
    }
}

// Over a run through 'U', 'X', counting, a clear and a reset: every change of an element of
// count_int shows on the same element of count in the next delta cycle, and count changes at
// no other time.
TEST(CounterOutput, CountFollowsCountIntOneDeltaCycleLater) {
    const std::vector<CounterRow> rows = {
        {.clk = '0', .reset = '0', .ce = '1', .raz = '0'},
        {.clk = '1'},  // 'X'
        {.clk = '0', .raz = '1'},
        {.clk = '1'},  // 0
        {.clk = '0', .raz = '0'},
        {.clk = '1'},  // 1
        {.clk = '0'},
        {.clk = '1'},  // 2
        {.clk = '0'},
        {.clk = '1'},  // 3
        {.clk = '0', .reset = '1'},  // 0
        {.reset = '0'},
        {.clk = '1'},  // 1
    };
    CounterRun run = run_counter(rows, {"--ieee-asserts=disable", "--checks"});
    ASSERT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.outcome.out, "");
    EXPECT_EQ(run.at(0, 0).count_int, all('U'));
    EXPECT_EQ(run.at(0, 0).count, all('U'));
    EXPECT_EQ(run.at(0, 1).count, all('U'));

    int register_changes = 0;
    for (size_t i = 0; i < run.views.size(); ++i) {
        const CounterView &v = run.views[i];
        const bool has_next = i + 1 < run.views.size() && run.views[i + 1].row == v.row;
        if (v.count_int_event != 0) {
            ++register_changes;
            ASSERT_TRUE(has_next);
            const CounterView &next = run.views[i + 1];
            SCOPED_TRACE(testing::Message() << "row " << v.row << ", delta " << v.delta);
            EXPECT_EQ(next.delta, v.delta + 1);
            EXPECT_EQ(next.count_event, v.count_int_event);
            EXPECT_EQ(next.count, v.count_int);
        } else if (has_next) {
            EXPECT_EQ(run.views[i + 1].count_event, 0u)
                << "row " << v.row << ", delta " << v.delta + 1;
        }
    }
    EXPECT_EQ(register_changes, 7);
    EXPECT_EQ(run.after(12).count, number(1));
}

// In the waveform, count_int and count take each value in the time step of the edge (or the
// reset) that causes it.
TEST(CounterOutput, WaveformShowsEachValueAtTheTimeOfItsCause) {
    const std::string path = test_support::temp_file("counter_testbench.vcd");
    const std::vector<CounterRow> rows = {
        {.clk = '0', .reset = '0', .ce = '1', .raz = '0'},  // 0 fs
        {.clk = '1'},                                       // 10 fs: 'X'
        {.clk = '0', .reset = '1'},                         // 20 fs: 0
        {.reset = '0'},
        {.clk = '1'},                                       // 40 fs: 1
        {.clk = '0'},
        {.clk = '1'},                                       // 60 fs: 2
    };
    CounterRun run = run_counter(rows, {"--vcd=" + path, "--ieee-asserts=disable"});
    ASSERT_EQ(run.outcome.status, 0);
    const test_support::Vcd vcd = test_support::parse_vcd(test_support::read_file(path));
    for (const std::string name : {"compteur_tb.count", "compteur_tb.compteur_base0.count_int",
                                   "compteur_tb.compteur_base0.count"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(vcd.value_at(name, 0), all('x'));
        EXPECT_EQ(vcd.value_at(name, 19), all('x'));
        EXPECT_EQ(vcd.times_of(name, number(0)), std::vector<int64_t>{20});
        EXPECT_EQ(vcd.times_of(name, number(1)), std::vector<int64_t>{40});
        EXPECT_EQ(vcd.times_of(name, number(2)), std::vector<int64_t>{60});
    }
    EXPECT_EQ(vcd.times_of("compteur_tb.clk", "1"), (std::vector<int64_t>{10, 40, 60}));
}

}  // namespace
}  // namespace unit_tb
