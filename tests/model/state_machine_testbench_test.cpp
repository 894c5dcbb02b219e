// The state machine me in its own bench: initialization, reset in every state, which clock
// changes are edges, thresholds compared only in their own state, what a run of P1 reports,
// the delta cycles of a transition, and a second driver on etat_cr.
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "files.h"
#include "state_machine_testbench.h"
#include "vcd_reader.h"

namespace unit_tb {
namespace {

std::vector<MeRow> operator+(std::vector<MeRow> rows, const std::vector<MeRow> &more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
}

int32_t last_row(const std::vector<MeRow> &rows) { return static_cast<int32_t>(rows.size()) - 1; }

// led1 led2 led3 ce raz of a view, as five characters.
std::string outputs(const MeView &v) { return {v.led1, v.led2, v.led3, v.ce, v.raz}; }

// The outputs of each state: the machine's state table.
std::string outputs_of(const std::string &state) {
    if (state == "init")
        return "00001";
    if (state == "led_1")
        return "10010";
    if (state == "led_2")
        return "01010";
    if (state == "led_3")
        return "00110";
    ADD_FAILURE() << "no state " << state;
    return "";
}

// One rising edge of clk, then the falling one.
const std::vector<MeRow> edge = {{.clk = '1'}, {.clk = '0'}};

// Rows that leave the machine settled in a state with clk '0' and reset '0': a reset pulse
// enters led_1, and each threshold, followed by an edge, the next state.
std::vector<MeRow> reach(const std::string &state) {
    std::vector<MeRow> rows = {{.clk = '0', .reset = '1', .count = number(0)}, {.reset = '0'}};
    const std::pair<const char *, uint32_t> thresholds[] = {
        {"led_2", 12000}, {"led_3", 24000}, {"init", 36000}};
    for (const auto &[next, threshold] : thresholds) {
        if (state == "led_1")
            break;
        rows = rows + std::vector<MeRow>{{.count = number(threshold)}} + edge;
        if (state == next)
            break;
    }
    return rows;
}

std::string with(std::string text, size_t position, char c) {
    text[position] = c;
    return text;
}

TEST(MeInitialization, WithoutResetOrEdgeTheMachineStaysInInitWithItsOutputs) {
    MeRun run = run_state_machine({{}, {}, {}});
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.outcome.out, "");
    const MeView &elaborated = run.at(0, 0);
    EXPECT_EQ(elaborated.etat_cr, "init");
    EXPECT_EQ(elaborated.etat_sv, "init");
    EXPECT_EQ(outputs(elaborated), "UUUUU");
    // What P1 wrote in the initialization phase shows in delta 1.
    const MeView &first = run.at(0, 1);
    EXPECT_EQ(first.etat_cr, "init");
    EXPECT_EQ(first.etat_sv, "led_1");
    EXPECT_EQ(outputs(first), "00001");
    EXPECT_EQ(first.events, "etat_sv led1 led2 led3 ce raz");
    for (const MeView &v : run.views) {
        if (v.row == 0 && v.delta <= 1)
            continue;
        SCOPED_TRACE(testing::Message() << "row " << v.row << ", delta " << v.delta);
        EXPECT_EQ(v.etat_cr, "init");
        EXPECT_EQ(v.etat_sv, "led_1");
        EXPECT_EQ(outputs(v), "00001");
        EXPECT_EQ(v.active, "");
    }
}

TEST(MeInitialization, WithoutResetTheFirstEdgeEntersLed1WhileRazIsStillOne) {
    const std::vector<MeRow> rows = {{.clk = '0'}, {.clk = '1'}, {.clk = '0'},
                                     {.count = number(12000)}, {.clk = '1'}};
    MeRun run = run_state_machine(rows);
    EXPECT_EQ(run.outcome.status, 0);
    // At the edge (delta 1) a counter would still see raz '1' and clear.
    EXPECT_EQ(run.at(1, 1).raz, '1');
    EXPECT_EQ(run.at(1, 1).etat_cr, "init");
    EXPECT_EQ(run.at(1, 2).etat_cr, "led_1");
    EXPECT_EQ(run.at(1, 2).events, "etat_cr");
    EXPECT_EQ(outputs(run.at(1, 3)), outputs_of("led_1"));
    // From there the machine runs as after a reset.
    EXPECT_EQ(run.after(4).etat_cr, "led_2");
}

TEST(MeReset, ResetEntersLed1FromEveryStateWithoutAClockEdge) {
    struct Case {
        const char *name;
        std::vector<MeRow> rows;
        std::string state;
    };
    const Case cases[] = {
        {"init, never reset", {{.clk = '0'}}, "init"},
        {"led_1", reach("led_1"), "led_1"},
        {"led_2", reach("led_2"), "led_2"},
        {"led_3", reach("led_3"), "led_3"},
        {"init after led_3", reach("init"), "init"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<MeRow> rows =
            c.rows + std::vector<MeRow>{{.reset = '1'}, {.clk = '1'}, {.clk = '0'}};
        const int32_t reset = static_cast<int32_t>(c.rows.size());
        MeRun run = run_state_machine(rows);
        EXPECT_EQ(run.outcome.status, 0);
        EXPECT_EQ(run.at(reset, 0).etat_cr, c.state);
        EXPECT_EQ(outputs(run.at(reset, 0)), outputs_of(c.state));
        // reset changes in delta 1, etat_cr in delta 2, the outputs in delta 3.
        EXPECT_EQ(run.at(reset, 2).etat_cr, "led_1");
        EXPECT_EQ(run.at(reset, 2).events, c.state == "led_1" ? "" : "etat_cr");
        EXPECT_EQ(outputs(run.at(reset, 3)), outputs_of("led_1"));
        // While reset stays '1', P0 rewrites led_1 at every change of clk and reports nothing.
        for (int32_t row : {reset + 1, reset + 2}) {
            EXPECT_EQ(run.at(row, 2).active, "") << "row " << row;
            EXPECT_EQ(run.after(row).etat_cr, "led_1") << "row " << row;
        }
    }
}

TEST(MeReset, ReleaseOfResetWritesNothing) {
    // With every assignment reported, etat_cr is updated exactly when P0 writes it.
    MeRun run = run_state_machine(reach("led_1"), {"--activity=all"});
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_NE(run.at(0, 2).active.find("etat_cr"), std::string::npos);
    EXPECT_EQ(run.at(1, 2).active, "");
    EXPECT_EQ(run.after(1).etat_cr, "led_1");
}

TEST(MeReset, ResetAtHIsNoReset) {
    {
        SCOPED_TRACE("from init");
        MeRun run = run_state_machine({{.clk = '0', .reset = 'H'}, {.clk = '1'}});
        EXPECT_EQ(run.after(0).etat_cr, "init");
        EXPECT_EQ(run.after(1).etat_cr, "led_1");
    }
    {
        SCOPED_TRACE("from led_2");
        const std::vector<MeRow> rows =
            reach("led_2") +
            std::vector<MeRow>{{.reset = 'H'}, {.count = number(24000)}, {.clk = '1'}};
        const int32_t reset = last_row(rows) - 2;
        MeRun run = run_state_machine(rows);
        EXPECT_EQ(run.after(reset).etat_cr, "led_2");
        EXPECT_EQ(run.after(reset + 2).etat_cr, "led_3");
    }
}

// In led_1 with count at 12000 (etat_sv is led_2), clk goes from one value to another.
TEST(MeClock, OnlyChangesThatRisingEdgeAcceptsTakeTheNextState) {
    struct Case {
        char from;
        char to;
        bool edge;
    };
    const Case cases[] = {
        {'0', '1', true},  {'0', 'H', true},  {'L', '1', true},  {'L', 'H', true},
        {'U', '1', false}, {'X', '1', false}, {'Z', '1', false}, {'W', '1', false},
        {'1', '0', false}, {'1', 'H', false}, {'0', 'X', false}, {'H', 'L', false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.from << "' to '" << c.to << "'");
        const std::vector<MeRow> rows =
            reach("led_1") +
            std::vector<MeRow>{{.clk = c.from}, {.count = number(12000)}, {.clk = c.to}};
        const int32_t change = last_row(rows);
        MeRun run = run_state_machine(rows);
        EXPECT_EQ(run.outcome.status, 0);
        EXPECT_EQ(run.at(change, 0).etat_cr, "led_1");
        EXPECT_EQ(run.at(change, 0).etat_sv, "led_2");
        if (c.edge) {
            EXPECT_EQ(run.at(change, 2).etat_cr, "led_2");
            EXPECT_EQ(run.at(change, 2).events, "etat_cr");
            EXPECT_EQ(outputs(run.at(change, 3)), outputs_of("led_2"));
            EXPECT_EQ(run.at(change, 3).events, "led1 led2");
        } else {
            EXPECT_EQ(run.at(change, 2).active, "");
        }
        EXPECT_EQ(run.after(change).etat_cr, c.edge ? "led_2" : "led_1");
    }
}

TEST(MeThresholds, CountIsComparedOnlyWithTheThresholdOfTheCurrentState) {
    const std::string twelve_thousand = number(12000);  // "0000000000000010111011100000"
    struct Case {
        const char *state;
        std::string count;
        const char *next;
    };
    const Case cases[] = {
        {"led_1", number(12000), "led_2"},
        {"led_1", number(24000), "led_1"},
        {"led_1", number(36000), "led_1"},
        {"led_1", number(12001), "led_1"},
        {"led_1", with(twelve_thousand, 14, 'H'), "led_1"},
        {"led_1", with(twelve_thousand, 27, 'L'), "led_1"},
        {"led_1", all('X'), "led_1"},
        {"led_2", number(12000), "led_2"},
        {"led_2", number(24000), "led_3"},
        {"led_2", number(36000), "led_2"},
        {"led_3", number(12000), "led_3"},
        {"led_3", number(24000), "led_3"},
        {"led_3", number(36000), "init"},
        {"init", number(12000), "led_1"},
        {"init", number(36000), "led_1"},
        {"init", all('U'), "led_1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << ", count " << c.count);
        const std::vector<MeRow> rows =
            reach(c.state) + std::vector<MeRow>{{.count = c.count}, {.clk = '1'}};
        const int32_t edge_row = last_row(rows);
        MeRun run = run_state_machine(rows);
        EXPECT_EQ(run.outcome.status, 0);
        EXPECT_EQ(run.outcome.out, "");
        EXPECT_EQ(run.at(edge_row, 0).etat_cr, c.state);
        EXPECT_EQ(run.at(edge_row, 0).etat_sv, c.next);
        EXPECT_EQ(run.after(edge_row).etat_cr, c.next);
        EXPECT_EQ(outputs(run.after(edge_row)), outputs_of(c.next));
    }
}

// In led_2 with every output settled, count changes without a clock edge: P1 runs once, in the
// delta cycle of the change. Its default '0' for led2 and ce differs from their driving value
// '1', so both are reported, then updated without an event. A new etat_sv changes in the next
// delta cycle and runs nothing: no signal of the machine is updated after it.
TEST(MeOutputs, ACountChangeInLed2RunsP1OnceAndAChangeOfEtatSvRunsNothing) {
    struct Case {
        std::string count;
        std::string active;
        std::string events;
    };
    const Case cases[] = {
        {number(12001), "led2 ce", ""},
        {all('X'), "led2 ce", ""},
        {with(number(24000), 13, 'H'), "led2 ce", ""},
        {number(24000), "etat_sv led2 ce", "etat_sv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        const std::vector<MeRow> rows = reach("led_2") + std::vector<MeRow>{{.count = c.count}};
        const int32_t change = last_row(rows);
        MeRun run = run_state_machine(rows);
        EXPECT_EQ(run.outcome.status, 0);
        EXPECT_EQ(run.outcome.out, "");
        EXPECT_EQ(run.at(change, 1).active, "");
        EXPECT_EQ(run.at(change, 2).active, c.active);
        EXPECT_EQ(run.at(change, 2).events, c.events);
        for (uint32_t delta = 3; delta <= watched_deltas; ++delta)
            EXPECT_EQ(run.at(change, delta).active, "") << "delta " << delta;
        EXPECT_EQ(run.after(change).etat_cr, "led_2");
        EXPECT_EQ(outputs(run.after(change)), outputs_of("led_2"));
    }
}

// The whole cycle in the waveform: each state begins at the time of its edge, etat_sv leads by
// the count that reaches the threshold.
TEST(MeOutputs, WaveformShowsTheCycleOfStatesAtTheEdgeTimes) {
    const std::string path = test_support::temp_file("state_machine_testbench.vcd");
    const std::vector<MeRow> rows = reach("init") + std::vector<MeRow>{{.clk = '1'}};
    // Rows: 0 reset, 10 release, 20 count 12000, 30 edge, 50 count 24000, 60 edge,
    // 80 count 36000, 90 edge, 110 edge.
    MeRun run = run_state_machine(rows, {"--vcd=" + path, "--vcd-enums"});
    ASSERT_EQ(run.outcome.status, 0);
    const test_support::Vcd vcd = test_support::parse_vcd(test_support::read_file(path));
    struct Step {
        int64_t time;
        const char *etat_cr;
        const char *etat_sv;
    };
    const Step steps[] = {
        {0, "led_1", "led_1"},  {20, "led_1", "led_2"}, {29, "led_1", "led_2"},
        {30, "led_2", "led_2"}, {50, "led_2", "led_3"}, {60, "led_3", "led_3"},
        {80, "led_3", "init"},  {90, "init", "led_1"},  {109, "init", "led_1"},
        {110, "led_1", "led_1"},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.time);
        EXPECT_EQ(vcd.value_at("me_tb.me0.etat_cr", s.time), s.etat_cr);
        EXPECT_EQ(vcd.value_at("me_tb.me0.etat_sv", s.time), s.etat_sv);
        const std::string leds = outputs_of(s.etat_cr);
        int i = 0;
        for (const char *name : {"led1", "led2", "led3", "ce", "raz"})
            EXPECT_EQ(vcd.value_at(std::string("me_tb.") + name, s.time), std::string(1, leds[i++]))
                << name;
    }
}

TEST(MeElaboration, SecondDriverOnEtatCrEndsTheElaboration_bad) {
    MeRun run = run_state_machine({}, {}, MeOptions{.second_etat_cr_driver = true});
    EXPECT_EQ(run.outcome.status, 1);
    EXPECT_EQ(run.outcome.err, "for signal: :me_tb:me0:etat_cr\n");
    EXPECT_EQ(run.outcome.out,
              "me_tb:error: several sources for unresolved signal\n"
              "me_tb:error: error during elaboration\n");
    EXPECT_TRUE(run.views.empty());
}

}  // namespace
}  // namespace unit_tb
