// Output faults of real runs: waveform files that cannot be opened or stop taking bytes, standard
// output closed or full, and runs interrupted by a signal, whose files must still be complete.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"
#include "unwritable_folder.h"
#include "vcd_reader.h"
#include "wave_compare.h"

namespace e2e {
namespace {

using namespace test_support;

constexpr int64_t half_period = 41666500000;       // fs: the clock changes at every multiple
constexpr int64_t button_release = 500000000000;   // fs: 500 us
const std::string error_prefix = "lumivex_tb:error: ";
const std::string failed_line = "lumivex_tb:error: simulation failed\n";

// Where a fault is noticed, and so what surrounds its message.
enum class Stage {
    set_up,  // before the run: the message alone
    run,     // at a flush during the run: the message, then "simulation failed"
    finish,  // at the latest when the files are completed: the same, perhaps after the stop line
};

TEST(WaveFileFaults, EachEndsWithItsReasonAndStatusOne_bad) {
    const std::string missing = "/nonexistent-lumivex-folder/wave";
    TempFolder files;
    const std::string folder = files.file("a_folder");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    const std::string unwritable = unwritable_folder();
    struct Case {
        std::string name;
        std::vector<std::string> args;  // besides the stop time
        std::string stop_time;
        int64_t file_size_limit;        // bytes, 0 for none
        Stage stage;
        std::string message;            // the error line after the prefix, without its newline
        bool any_reason = false;        // message is only the beginning of the line
        bool on_error_stream = false;   // the FST writer's line: on standard error
    };
    std::vector<Case> cases = {
        {"vcd on a full device, noticed at the end", {"--vcd=/dev/full"}, "1ms", 0, Stage::finish,
         "cannot write waveform file '/dev/full': No space left on device"},
        {"vcd on a full device, noticed during the run", {"--vcd=/dev/full"}, "7sec", 0, Stage::run,
         "cannot write waveform file '/dev/full': No space left on device"},
        {"vcdgz on a full device", {"--vcdgz=/dev/full"}, "7sec", 0, Stage::run,
         "cannot write waveform file '/dev/full': No space left on device"},
        // The FST library removes its file before creating it: a device is refused outright.
        {"fst on a device", {"--fst=/dev/full"}, "1ms", 0, Stage::set_up,
         "cannot open waveform file '/dev/full': ", true},
    };
    struct Format {
        const char *option;
        const char *suffix;
        Stage stage_when_too_large;
        bool writer_line_on_error_stream;  // the FST writer's failure lines go to standard error
    };
    const Format formats[] = {{"--vcd=", ".vcd", Stage::run, false},
                              {"--vcdgz=", ".vcd.gz", Stage::run, false},
                              {"--fst=", ".fst", Stage::finish, true}};
    for (const Format &f : formats) {
        const std::string in_missing = missing + f.suffix;
        cases.push_back({std::string(f.option) + " in a missing folder", {f.option + in_missing}, "1ms", 0,
                         Stage::set_up, "cannot open waveform file '" + in_missing + "': No such file or directory"});
        cases.push_back({std::string(f.option) + " naming a folder", {f.option + folder}, "1ms", 0, Stage::set_up,
                         "cannot open waveform file '" + folder + "': Is a directory"});
        if (!unwritable.empty()) {
            const std::string in_unwritable = unwritable + "/wave" + f.suffix;
            // The FST goes to a private folder, which a system folder may refuse with EPERM.
            const bool fst = f.writer_line_on_error_stream;
            cases.push_back({std::string(f.option) + " in an unwritable folder", {f.option + in_unwritable}, "1ms",
                             0, Stage::set_up,
                             "cannot open waveform file '" + in_unwritable + "': " + (fst ? "" : "Permission denied"),
                             fst});
        }
        // A file size limit makes the writes fail with EFBIG once a quarter megabyte is written,
        // well inside the 7 s run (whose files are larger in every format).
        const std::string limited = files.file(std::string("limited") + f.suffix);
        cases.push_back({std::string(f.option) + " past the file size limit", {f.option + limited}, "7sec",
                         256 * 1024, f.stage_when_too_large,
                         "cannot write waveform file '" + limited + "': File too large", false,
                         f.writer_line_on_error_stream});
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--stop-time=" + c.stop_time};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ChildResult run = run_lumivex(args, {StandardOutput::captured, c.file_size_limit});
        EXPECT_FALSE(run.signaled);
        EXPECT_EQ(run.status, 1);
        const std::string stop_line = "lumivex_tb:info: simulation stopped by --stop-time @" +
                                      std::string(c.stop_time == "7sec" ? "7000ms" : c.stop_time) + "\n";
        std::string out = run.out;
        if (c.stage == Stage::finish && out.rfind(stop_line, 0) == 0)
            out = out.substr(stop_line.size());
        if (c.stage != Stage::set_up) {
            EXPECT_GE(out.size(), failed_line.size());
            EXPECT_EQ(out.substr(out.size() - std::min(out.size(), failed_line.size())), failed_line);
            out = out.substr(0, out.size() - std::min(out.size(), failed_line.size()));
        }
        // What is left is the error line itself, or nothing when it went to standard error.
        if (c.on_error_stream) {
            EXPECT_EQ(out, "");
            EXPECT_EQ(run.err, error_prefix + c.message + "\n");
        } else if (c.any_reason) {
            EXPECT_EQ(out.substr(0, error_prefix.size() + c.message.size()), error_prefix + c.message);
            EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
        } else {
            EXPECT_EQ(out, error_prefix + c.message + "\n") << run.out;
        }
    }
    if (unwritable.empty())
        GTEST_SKIP() << "no folder refuses new files here: the unwritable cases did not run";
}

TEST(StandardOutputFaults, DiagnosticsThatCannotBeWrittenEndWithStatusOne_bad) {
    TempFolder files;
    const std::string vcd_path = files.file("beside_closed_stdout.vcd");
    struct Case {
        const char *name;
        StandardOutput out;
        std::vector<std::string> args;
    };
    const Case cases[] = {
        {"closed, stop message", StandardOutput::closed, {"--stop-time=1ms"}},
        {"full, stop message", StandardOutput::full, {"--stop-time=1ms"}},
        {"full, help text", StandardOutput::full, {"--help"}},
        // The VCD must not take the free descriptor 1 and the diagnostics with it.
        {"closed, VCD in a file", StandardOutput::closed, {"--stop-time=1ms", "--vcd=" + vcd_path}},
        {"closed, VCD on standard output", StandardOutput::closed, {"--stop-time=7sec", "--vcd=-"}},
        {"full, VCD on standard output", StandardOutput::full, {"--stop-time=7sec", "--vcd=-"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult run = run_lumivex(c.args, {c.out, 0});
        EXPECT_FALSE(run.signaled);
        EXPECT_EQ(run.status, 1);
    }
    const std::string vcd = read_file(vcd_path);
    EXPECT_EQ(vcd.rfind("$date ", 0), 0u) << vcd.substr(0, 120);
    EXPECT_EQ(vcd.find("lumivex_tb:"), std::string::npos);
}

// "123ps" and the like, in femtoseconds; -1 when it is not a time.
int64_t femtoseconds(const std::string &text) {
    static const std::pair<const char *, int64_t> units[] = {
        {"fs", 1}, {"ps", 1000}, {"ns", 1000000}, {"us", 1000000000}, {"ms", 1000000000000}};
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    if (digits == 0)
        return -1;
    for (const auto &[unit, scale] : units)
        if (text.substr(digits) == unit)
            return std::stoll(text.substr(0, digits)) * scale;
    return -1;
}

TEST(InterruptedRun, StopsAtTheEndOfACycleWithEveryFileComplete) {
    const std::string fst2vcd = find_tool("fst2vcd"), vcd2fst = find_tool("vcd2fst"), gzip = find_tool("gzip");
    if (fst2vcd.empty() || vcd2fst.empty() || gzip.empty())
        GTEST_SKIP() << "fst2vcd, vcd2fst or gzip is not installed";
    struct Case {
        int signo;
        const char *name;
        int status;
    };
    // SIGHUP: the terminal of the run was closed.
    const Case cases[] = {{SIGINT, "SIGINT", 130}, {SIGTERM, "SIGTERM", 143}, {SIGHUP, "SIGHUP", 129}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder files;
        const std::string name = std::string("interrupted_") + c.name;
        const std::string vcd_path = files.file(name + ".vcd"), vcdgz_path = files.file(name + ".vcd.gz");
        const std::string fst_path = files.file(name + ".fst");
        const ChildResult run = run_and_interrupt(
            {"--stop-time=100sec", "--vcd=" + vcd_path, "--vcd-enums", "--vcdgz=" + vcdgz_path, "--fst=" + fst_path},
            vcd_path, c.signo);
        ASSERT_FALSE(run.signaled) << "killed before its handlers were installed";
        EXPECT_EQ(run.status, c.status);
        const std::string head = std::string("lumivex_tb:info: simulation interrupted by ") + c.name + " @";
        ASSERT_EQ(run.out.substr(0, head.size()), head) << run.out;
        ASSERT_EQ(run.out.back(), '\n');
        const int64_t reached = femtoseconds(run.out.substr(head.size(), run.out.size() - head.size() - 1));
        ASSERT_GT(reached, 0) << run.out;
        EXPECT_LT(reached, 100000000000000000);
        // The end of a time step of the model: a clock edge, or the button's release.
        EXPECT_TRUE(reached % half_period == 0 || reached == button_release) << reached;

        const Vcd vcd = parse_vcd(read_file(vcd_path));
        EXPECT_EQ(vcd.last_time, reached);
        const std::string unzipped = files.file(name + ".gunzipped");
        EXPECT_EQ(run_tool(gzip, {"-dc", vcdgz_path}, unzipped).status, 0);
        EXPECT_TRUE(read_file(unzipped) == read_file(vcd_path));

        const std::string fst_text = files.file(name + ".fst.vcd");
        ASSERT_EQ(run_tool(fst2vcd, {"--extensions", fst_path}, fst_text).status, 0);
        const std::string fst_dump = read_file(fst_text);
        EXPECT_EQ(first_difference(vcd, parse_vcd(fst_dump), parse_enum_tables(fst_dump)), "");

        const std::string converted = files.file(name + ".converted.fst");
        const std::string converted_text = files.file(name + ".converted.vcd");
        ASSERT_EQ(run_tool(vcd2fst, {vcd_path, converted}).status, 0);
        ASSERT_EQ(run_tool(fst2vcd, {converted}, converted_text).status, 0);
        EXPECT_EQ(parse_vcd(read_file(converted_text)).last_time, reached);
    }
}

}  // namespace
}  // namespace e2e
