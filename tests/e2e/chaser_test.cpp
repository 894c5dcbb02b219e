// End-to-end runs of the whole chaser: the hierarchy in the VCD, the reset pulse, the first
// count, and the LED times of a 7 s run with their period of 36002 clock cycles.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"
#include "vcd_reader.h"

namespace e2e {
namespace {

using namespace test_support;

// Runs the whole simulation program and checks the VCD file that it writes. One 7 s run serves all
// the Chaser tests: its exit status, printed text and parsed waveform are kept in static members,
// which the tests only read. The tests compare scopes, widths, values at given times and the exact
// times at which signals change. A separate short run covers the file written without --vcd-enums.
// All times are in femtoseconds.
constexpr int64_t us = 1000000000;                   // fs
constexpr int64_t clock_period = 83333000000;        // fs
// 36002 cycles are led1's 12001, 12000 each for led2 and led3, and one dark cycle: 36002 * 83333
// ns = 3.000154666 s.
constexpr int64_t chaser_period = 36002 * clock_period;
// 12000 cycles after the first counting edge: 541664.5 ns + 12000 * 83333 ns = 1000537664.5 ns.
// The next two times follow at the same distance, and led1 returns one cycle after the dark state
// begins.
constexpr int64_t led2_on = 1000537664500000;        // 1.0005376645 s
constexpr int64_t led3_on = 2000533664500000;        // 2.0005336645 s
constexpr int64_t all_dark = 3000529664500000;       // 3.0005296645 s
constexpr int64_t led1_again = 3000612997500000;     // 3.0006129975 s

const std::string top = "lumivex_tb.";
const std::string circuit = "lumivex_tb.lumivex_0.";

class Chaser : public testing::Test {
protected:
    // Runs once before the first test of the suite, so the long simulation is not repeated for
    // each test. It checks nothing itself; the status is tested separately.
    static void SetUpTestSuite() {
        const std::string path = temp_file("7s.vcd");
        ChildResult run = run_lumivex({"--stop-time=7sec", "--vcd=" + path, "--vcd-enums"});
        status = run.status;
        out = run.out;
        vcd = new Vcd(parse_vcd(read_file(path)));
    }
    static void TearDownTestSuite() { delete vcd; }
    // Static because googletest creates a new fixture object for each test, while the results of
    // the run must last for the whole suite.
    static int status;
    static std::string out;
    static Vcd *vcd;
};
int Chaser::status;
std::string Chaser::out;
Vcd *Chaser::vcd;

TEST_F(Chaser, RunEndsAtTheStopTime) {
    EXPECT_EQ(status, 0);
    EXPECT_EQ(out, "lumivex_tb:info: simulation stopped by --stop-time @7000ms\n");
}

TEST_F(Chaser, HierarchyFollowsTheInstances) {
    const std::vector<std::string> scopes{"lumivex_tb", "lumivex_tb.lumivex_0",
                                          "lumivex_tb.lumivex_0.compteur_base0",
                                          "lumivex_tb.lumivex_0.me0"};
    // Compares the full list, so an extra scope or a different order fails too.
    EXPECT_EQ(vcd->scopes, scopes);
    for (const char *name : {"reset", "ce", "raz"})
        EXPECT_EQ(vcd->variables.at(circuit + name).width, 1) << name;
    // at throws when the name is missing, which fails the test instead of adding an empty entry.
    const auto &count = vcd->variables.at(circuit + "count");
    EXPECT_EQ(count.width, 28);
    EXPECT_EQ(count.range, "[27:0]");
    const auto &count_int = vcd->variables.at(circuit + "compteur_base0.count_int");
    EXPECT_EQ(count_int.width, 28);
    EXPECT_EQ(count_int.range, "[27:0]");
    // A port is its actual: the same identifier code.
    EXPECT_EQ(vcd->variables.at(circuit + "me0.count").code, count.code);
    EXPECT_EQ(vcd->variables.at(circuit + "clk").code, vcd->variables.at(top + "clk").code);
}

TEST_F(Chaser, ResetFollowsTheButtonOneDeltaLater) {
    // The list must match exactly: one change to 1 and no later one. A VCD file records times, not
    // delta cycles, so the extra delta does not show.
    EXPECT_EQ(vcd->times_of(circuit + "reset", "1"), std::vector<int64_t>{0});
    EXPECT_EQ(vcd->times_of(circuit + "reset", "0"), std::vector<int64_t>{500 * us});
}

TEST_F(Chaser, CountingStartsAtTheFirstEdgeAfterTheRelease) {
    const std::string count_int = circuit + "compteur_base0.count_int";
    const std::string zero(28, '0');
    EXPECT_EQ(vcd->value_at(count_int, 0), zero);
    // One femtosecond before the edge the counter must still be zero.
    EXPECT_EQ(vcd->value_at(count_int, 541664500000 - 1), zero);
    // 541664.5 ns is 6.5 clock periods. The edge one period earlier, at 458331.5 ns, falls before
    // the release at 500 us and must not count.
    EXPECT_EQ(vcd->value_at(count_int, 541664500000), std::string(27, '0') + "1");
    EXPECT_EQ(vcd->value_at(circuit + "count", 541664500000), std::string(27, '0') + "1");
}

TEST_F(Chaser, LedsLightInTurnWithAPeriodOf36002Cycles) {
    struct Case {
        std::string signal;
        std::string value;
        std::vector<int64_t> times;
    };
    // Initial values count as changes, so led1 has a 1 and the others a 0 at time 0. The run ends
    // at 7 s, just before led2 would light a third time at about 7.0008 s, so two periods are
    // listed.
    const Case cases[] = {
        {"led1", "1", {0, led1_again, led1_again + chaser_period}},
        {"led1", "0", {led2_on, led2_on + chaser_period}},
        {"led2", "1", {led2_on, led2_on + chaser_period}},
        {"led2", "0", {0, led3_on, led3_on + chaser_period}},
        {"led3", "1", {led3_on, led3_on + chaser_period}},
        {"led3", "0", {0, all_dark, all_dark + chaser_period}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.signal + "=" + c.value);
        EXPECT_EQ(vcd->times_of(top + c.signal, c.value), c.times);
    }
    // Measured on the second period, from the file: led1 12001 cycles, led2 and led3 12000
    // each, then one dark cycle.
    const auto nth = [&](const char *signal, const char *value, std::size_t n) {
        const std::vector<int64_t> times = vcd->times_of(top + signal, value);
        // Gives -1 for a change that is not there, so a missing one leads to a failed comparison
        // and not to a read past the end.
        return n < times.size() ? times[n] : -1;
    };
    // Index 1 of led1's rises is the second period, as index 0 is the start. For led2 and led3 the
    // initial 0 takes index 0, so their second fall is at index 2.
    const int64_t led1_rises = nth("led1", "1", 1), led1_falls = nth("led1", "0", 1);
    const int64_t led2_falls = nth("led2", "0", 2), led3_rises = nth("led3", "1", 1);
    const int64_t led3_falls = nth("led3", "0", 2), led1_rises_again = nth("led1", "1", 2);
    EXPECT_EQ(led1_falls - led1_rises, 12001 * clock_period);
    // led2 lights when led1 goes out, so led1's fall serves as the start of led2's time.
    EXPECT_EQ(led2_falls - led1_falls, 12000 * clock_period);
    EXPECT_EQ(led3_falls - led3_rises, 12000 * clock_period);
    EXPECT_EQ(led1_rises_again - led3_falls, clock_period);
}

TEST_F(Chaser, TheDarkCycleClearsTheCounter) {
    // ce and raz swap for just this cycle. At the next edge the count reads 0, whereas the first
    // round already reads 1 at its first counting edge; this is why led1 later lasts 12001 cycles.
    EXPECT_EQ(vcd->value_at(circuit + "ce", all_dark), "0");
    EXPECT_EQ(vcd->value_at(circuit + "raz", all_dark), "1");
    EXPECT_EQ(vcd->value_at(circuit + "ce", led1_again), "1");
    EXPECT_EQ(vcd->value_at(circuit + "raz", led1_again), "0");
    EXPECT_EQ(vcd->value_at(circuit + "count", led1_again), std::string(28, '0'));
}

TEST_F(Chaser, StateSignalsReadAsLiteralNamesWithVcdEnums) {
    const std::string etat_cr = circuit + "me0.etat_cr";
    // The state changes at the same time as the LEDs: led_1 up to 1 fs before led2 lights, led_2
    // from then on.
    EXPECT_EQ(vcd->value_at(etat_cr, led2_on - 1), "led_1");
    EXPECT_EQ(vcd->value_at(etat_cr, led2_on), "led_2");
    EXPECT_EQ(vcd->value_at(etat_cr, led3_on), "led_3");
    EXPECT_EQ(vcd->value_at(etat_cr, all_dark), "init");
    EXPECT_EQ(vcd->value_at(etat_cr, led1_again), "led_1");
}

TEST(ChaserVcd, StateSignalsAreLeftOutWithoutVcdEnums) {
    const std::string path = temp_file("noenums.vcd");
    // 1 ms is enough, because only the declared variables are examined.
    ChildResult run = run_lumivex({"--stop-time=1ms", "--vcd=" + path});
    // Stops before the file is parsed if the run failed.
    ASSERT_EQ(run.status, 0);
    const Vcd vcd = parse_vcd(read_file(path));
    EXPECT_EQ(vcd.variables.count(circuit + "me0.etat_cr"), 0u);
    EXPECT_EQ(vcd.variables.count(circuit + "me0.etat_sv"), 0u);
    // Shows that the me0 scope is still in the file, so the two state signals are missing on their
    // own account.
    EXPECT_EQ(vcd.variables.count(circuit + "me0.led1"), 1u);
}

}  // namespace
}  // namespace e2e
