// End-to-end runs of the program: the testbench's clock and stimulus in the VCD, the stop
// messages, and the command line's errors.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"
#include "vcd_reader.h"

namespace e2e {
namespace {

using namespace test_support;

// 41.6665 us, so a full clock period lasts 83.333 us.
constexpr int64_t half_period = 41666500000;  // fs
// One microsecond in femtoseconds, the VCD's time unit; 1000 * us is therefore 1 ms.
constexpr int64_t us = 1000000000;

// The last bound is inclusive, and step must be positive for the loop to end. For example,
// multiples(2, 3, 8) gives 2, 5, 8, and a first beyond last gives an empty list.
std::vector<int64_t> multiples(int64_t first, int64_t step, int64_t last) {
    std::vector<int64_t> v;
    for (int64_t t = first; t <= last; t += step)
        v.push_back(t);
    return v;
}

// 24 half periods fit in 1 ms, so the clock rises 12 times and falls 12 times after its initial
// '0'. The button signal btn_n is low from time 0 and released at 500 us.
TEST(Testbench, OneMillisecondShowsTheClockAndTheResetPulse) {
    const std::string vcd_path = temp_file("1ms.vcd");
    ChildResult run = run_lumivex({"--stop-time=1ms", "--vcd=" + vcd_path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "lumivex_tb:info: simulation stopped by --stop-time @1ms\n");
    const Vcd vcd = parse_vcd(read_file(vcd_path));
    EXPECT_EQ(vcd.timescale, "1 fs");
    ASSERT_FALSE(vcd.scopes.empty());
    EXPECT_EQ(vcd.scopes.front(), "lumivex_tb");
    // Rising at every odd multiple of the half period, falling at every even one (and '0' from
    // the first cycle at time 0), up to 1 ms.
    EXPECT_EQ(vcd.times_of("lumivex_tb.clk", "1"), multiples(half_period, 2 * half_period, 1000 * us));
    // Time 0 is added by hand because the clock's first '0' is an initial assignment and not one
    // of the periodic edges.
    std::vector<int64_t> falling{0};
    for (int64_t t : multiples(2 * half_period, 2 * half_period, 1000 * us))
        falling.push_back(t);
    EXPECT_EQ(vcd.times_of("lumivex_tb.clk", "0"), falling);
    EXPECT_EQ(vcd.times_of("lumivex_tb.btn_n", "0"), std::vector<int64_t>{0});
    EXPECT_EQ(vcd.times_of("lumivex_tb.btn_n", "1"), std::vector<int64_t>{500 * us});
    for (const char *button : {"lumivex_tb.btn1", "lumivex_tb.btn2"}) {
        SCOPED_TRACE(button);
        // The count is asserted before changes[0] is read, since a variable without changes yields
        // an empty list.
        const auto &changes = vcd.of(button);
        ASSERT_EQ(changes.size(), 1u);  // the initial value only
        EXPECT_EQ(changes[0].value, "x");
    }
    // The last clock edge falls at 24 half periods, 999.996 us, so this also shows that the file
    // has a time line for the stop itself.
    EXPECT_EQ(vcd.last_time, 1000 * us);
}

// The stop time equals the time of the change, which pins the limit as inclusive: events at
// exactly 500 us are still simulated and written.
TEST(Testbench, StopTimeAtTheButtonReleaseStillShowsIt) {
    const std::string vcd_path = temp_file("500us.vcd");
    ChildResult run = run_lumivex({"--stop-time=500us", "--vcd=" + vcd_path});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "lumivex_tb:info: simulation stopped by --stop-time @500us\n");
    const Vcd vcd = parse_vcd(read_file(vcd_path));
    EXPECT_EQ(vcd.times_of("lumivex_tb.btn_n", "1"), std::vector<int64_t>{500 * us});
}

TEST(CommandLine, ErrorsEndTheProgramWithAMessageAndStatusOne) {
    struct Case {
        std::vector<std::string> args;
        // Where the text ends in a newline, whole lines are pinned; the bare "lumivex_tb:error: "
        // entries leave the wording free.
        std::string out_begins;  // the first line of standard output begins with this
    };
    // The cases cover unknown options, malformed values, a generic the top entity lacks, an output
    // folder that does not exist and an endless input file. The last one can end only because
    // reading stops at a size limit.
    const Case cases[] = {
        {{"--frobnicate"}, "lumivex_tb:error: unknown run option '--frobnicate', try --help\n"},
        {{"stop"}, "lumivex_tb:error: unknown run option 'stop', try --help\n"},
        {{"--stop-time=abc"}, "lumivex_tb:error: "},
        {{"--stop-time=5"}, "lumivex_tb:error: "},
        {{"--stop-time=-1ns"}, "lumivex_tb:error: "},
        {{"--stop-time=1xs"}, "lumivex_tb:error: "},
        {{"--stop-delta=x"}, "lumivex_tb:error: "},
        {{"--activity=some"}, "lumivex_tb:error: "},
        {{"--ieee-asserts=maybe"}, "lumivex_tb:error: "},
        {{"-gwidth=8"},
         "lumivex_tb:error: cannot find in top entity generic 'width'\n"
         "lumivex_tb:error: error during elaboration\n"},
        {{"--stop-time=1us", "--vcd=/nonexistent-dir/x.vcd"}, "lumivex_tb:error: "},
        {{"--stop-time=1us", "--read-wave-opt=/dev/zero"},
         "lumivex_tb:error: cannot read wave option file '/dev/zero': larger than 16 MiB\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.args.front());
        ChildResult run = run_lumivex(c.args);
        EXPECT_EQ(run.status, 1);
        // substr shortens itself when the output is shorter than the expected text, so such a run
        // fails the comparison instead of throwing. The full output is printed on failure.
        EXPECT_EQ(run.out.substr(0, c.out_begins.size()), c.out_begins) << run.out;
        // The run must end on the error, without reaching the stop time that some of these cases
        // also give.
        EXPECT_EQ(run.out.find("simulation stopped"), std::string::npos);
    }
}

// The same --frobnicate is an error in the test above; here it passes because it stands after
// "--". The options before that mark still take effect, as the stop message shows.
TEST(CommandLine, DoubleDashEndsTheOptionsAndPlusArgumentsAreSkipped) {
    ChildResult run = run_lumivex({"+trace", "--stop-time=1us", "--", "--frobnicate"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "lumivex_tb:info: simulation stopped by --stop-time @1us\n");
}

TEST(CommandLine, HelpListsTheMainOptions) {
    ChildResult run = run_lumivex({"--help"});
    EXPECT_EQ(run.status, 0);
    for (const char *option : {"--stop-time=", "--vcd=", "--stop-delta="})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// Each pair of output options names one file. The program must name both options in its message
// and refuse before it opens the file for writing, or the earlier contents would be lost.
TEST(CommandLine, OneFileForTwoOutputsIsRefusedAndLeftAlone_bad) {
    const std::string path = temp_file("shared_output");
    struct Case {
        std::vector<std::string> options;  // each followed by the shared path
        std::string message;
    };
    const Case cases[] = {
        {{"--vcd=", "--vcdgz="}, "--vcd= and --vcdgz="},
        {{"--vcd=", "--fst="}, "--vcd= and --fst="},
        {{"--fst=", "--write-wave-opt="}, "--fst= and --write-wave-opt="},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // Written again for each case, so that damage done in one case cannot affect the next.
        write_file(path, "earlier contents\n");
        std::vector<std::string> args{"--stop-time=1us"};
        // The options already end in "=", so adding the path completes the argument.
        for (const std::string &option : c.options)
            args.push_back(option + path);
        ChildResult run = run_lumivex(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "lumivex_tb:error: '" + path + "' is given to both " + c.message +
                               ": each output needs a file of its own\n");
        EXPECT_EQ(read_file(path), "earlier contents\n");
    }
}

}  // namespace
}  // namespace e2e
