// Wave option files in real runs: a list written by one run selects the same VCD in the next, a
// wildcard line selects the LEDs alone, and the set-up errors of waveform and option files.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"
#include "unwritable_folder.h"
#include "vcd_reader.h"

namespace e2e {
namespace {

using namespace test_support;

constexpr int64_t led2_on = 1000537664500000;  // fs: led1 goes dark and led2 lights

// The VCD text without its $date line, which differs between two runs.
std::string without_date(const std::string &vcd) {
    const std::size_t end = vcd.find('\n');
    EXPECT_EQ(vcd.rfind("$date ", 0), 0u);
    return end == std::string::npos ? std::string() : vcd.substr(end + 1);
}

TEST(WaveOptFile, ListWrittenByOneRunReproducesItsVcdInTheNext) {
    TempFolder files;
    const std::string opt = files.file("round.opt");
    const std::string first = files.file("first.vcd"), second = files.file("second.vcd");
    const ChildResult writing = run_lumivex({"--stop-time=1100ms", "--vcd-enums", "--vcd=" + first,
                                           "--write-wave-opt=" + opt});
    ASSERT_EQ(writing.status, 0) << writing.out;
    const ChildResult reading = run_lumivex({"--stop-time=1100ms", "--vcd-enums", "--vcd=" + second,
                                           "--read-wave-opt=" + opt});
    ASSERT_EQ(reading.status, 0) << reading.out;
    EXPECT_EQ(reading.out, "lumivex_tb:info: simulation stopped by --stop-time @1100ms\n");
    const std::string first_text = read_file(first), second_text = read_file(second);
    ASSERT_FALSE(first_text.empty());
    EXPECT_TRUE(without_date(first_text) == without_date(second_text));
}

TEST(WaveOptFile, OneWildcardLineRecordsTheThreeLedsAlone) {
    TempFolder files;
    const std::string opt = files.file("leds.opt"), vcd_path = files.file("leds.vcd");
    write_file(opt, "# the testbench's LEDs\n/lumivex_tb/led*\n");
    const ChildResult run = run_lumivex({"--stop-time=1100ms", "--vcd=" + vcd_path, "--read-wave-opt=" + opt});
    ASSERT_EQ(run.status, 0) << run.out;
    const Vcd vcd = parse_vcd(read_file(vcd_path));
    EXPECT_EQ(vcd.scopes, std::vector<std::string>{"lumivex_tb"});
    std::vector<std::string> names;
    for (const auto &[path, variable] : vcd.variables)
        names.push_back(path);
    EXPECT_EQ(names, (std::vector<std::string>{"lumivex_tb.led1", "lumivex_tb.led2", "lumivex_tb.led3"}));
    // Still the LEDs' own values: led1 lit from the start, led2 after a second, led3 dark.
    EXPECT_EQ(vcd.times_of("lumivex_tb.led1", "1"), std::vector<int64_t>{0});
    EXPECT_EQ(vcd.times_of("lumivex_tb.led1", "0"), std::vector<int64_t>{led2_on});
    EXPECT_EQ(vcd.times_of("lumivex_tb.led2", "1"), std::vector<int64_t>{led2_on});
    EXPECT_EQ(vcd.times_of("lumivex_tb.led3", "0"), std::vector<int64_t>{0});
    EXPECT_TRUE(vcd.times_of("lumivex_tb.led3", "1").empty());
}

// Each error stops the program before the run, with one message and status 1, and leaves every
// file that existed as it was: the option file and the VCD of an earlier run.
TEST(WaveSetUp, ErrorsLeaveEveryExistingFileAlone_bad) {
    const std::string folder = unwritable_folder();
    TempFolder files;
    const std::string existing_opt = files.file("existing.opt"), missing_opt = files.file("missing.opt");
    const std::string old_vcd = files.file("old.vcd");
    struct Case {
        const char *name;
        std::vector<std::string> options;  // besides --stop-time and --vcd=old_vcd
        std::string out;                   // all of standard output
        bool any_reason = false;           // out is only the line's beginning
    };
    std::vector<Case> cases = {
        {"existing option file", {"--write-wave-opt=" + existing_opt},
         "lumivex_tb:error: wave option file '" + existing_opt + "' already exists: it is never overwritten\n"},
        {"missing option file", {"--read-wave-opt=" + missing_opt},
         "lumivex_tb:error: cannot read wave option file '" + missing_opt + "': No such file or directory\n"},
    };
    if (!folder.empty()) {
        const std::string path = folder + "/lumivex_new";
        cases.push_back({"--vcdgz=", {"--vcdgz=" + path},
                         "lumivex_tb:error: cannot open waveform file '" + path + "': Permission denied\n"});
        // The FST goes to a private folder, which a system folder may refuse with EPERM.
        cases.push_back({"--fst=", {"--fst=" + path}, "lumivex_tb:error: cannot open waveform file '" + path + "': ",
                         true});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        write_file(existing_opt, "/lumivex_tb/clk\n");
        write_file(old_vcd, "an earlier run\n");
        std::vector<std::string> args{"--stop-time=1ms", "--vcd=" + old_vcd};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ChildResult run = run_lumivex(args);
        EXPECT_EQ(run.status, 1);
        if (c.any_reason) {
            EXPECT_EQ(run.out.rfind(c.out, 0), 0u) << run.out;
            EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
        } else {
            EXPECT_EQ(run.out, c.out);
        }
        EXPECT_EQ(read_file(existing_opt), "/lumivex_tb/clk\n");
        EXPECT_EQ(read_file(old_vcd), "an earlier run\n");
        EXPECT_FALSE(exists(missing_opt));
    }
    if (folder.empty())
        GTEST_SKIP() << "no folder refuses new files here: the unwritable cases did not run";
}

}  // namespace
}  // namespace e2e
