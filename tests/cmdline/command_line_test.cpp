// Command lines against the options they must give, or the one error line they must print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "command_line.h"
#include "diagnostics.h"

namespace {

// Checks the run-option parser from the outside. Argument lists go through parse; then either the
// returned RunOptions are compared field by field with default options changed by the case, or the
// parser must throw rt::FatalError after printing one exact line on standard output. A last test
// cuts the help text into lines and looks for each main option. The fixture sets the program name
// before each test, because the expected error lines begin with it. Times are integers in
// femtoseconds, built up from the unit constants.
constexpr rt_time ps = 1000;
constexpr rt_time ns = 1000 * ps;
constexpr rt_time us = 1000 * ns;
constexpr rt_time ms = 1000 * us;
// One second is 10^15 fs, so a signed 64-bit time holds 9223 whole seconds but not 9224; the
// tables below test both sides of that edge.
constexpr rt_time sec = 1000 * ms;

// Builds the argument vector that main would receive. For {"--no-run"} the parser sees a count of
// 2 and three pointers: the program name, the option and a null. The vector ends with this call,
// while the strings are literals that outlive it.
rt::RunOptions parse(const std::vector<const char *> &args) {
    std::vector<const char *> argv{"lumivex_tb"};
    argv.insert(argv.end(), args.begin(), args.end());
    // By the C convention a null pointer follows the last argument and is not counted, hence the
    // size minus one in the call.
    argv.push_back(nullptr);
    return rt::parse_command_line(static_cast<int>(argv.size() - 1), argv.data());
}

// Names a case in failure traces. The brackets make empty arguments and stray blanks visible:
// {"--stop-delta=10 "} gives " [--stop-delta=10 ]", {""} gives " []", and no arguments give an
// empty text.
std::string joined(const std::vector<const char *> &args) {
    std::string text;
    for (const char *arg : args) {
        text += " [";
        text += arg;
        text += ']';
    }
    return text;
}

// Compares field by field with EXPECT, so one run reports each field that differs. A field added
// to RunOptions must be added here too, or the accepted cases will not notice a wrong value in it.
void expect_same(const rt::RunOptions &got, const rt::RunOptions &want) {
    EXPECT_EQ(got.help, want.help);
    EXPECT_EQ(got.stop_time, want.stop_time);
    EXPECT_EQ(got.stop_delta, want.stop_delta);
    EXPECT_EQ(got.vcd, want.vcd);
    EXPECT_EQ(got.vcdgz, want.vcdgz);
    EXPECT_EQ(got.fst, want.fst);
    EXPECT_EQ(got.wave, want.wave);
    EXPECT_EQ(got.read_wave_opt, want.read_wave_opt);
    EXPECT_EQ(got.write_wave_opt, want.write_wave_opt);
    EXPECT_EQ(got.vcd_enums, want.vcd_enums);
    EXPECT_EQ(got.no_run, want.no_run);
    EXPECT_EQ(got.checks, want.checks);
    EXPECT_EQ(got.activity, want.activity);
    EXPECT_EQ(got.ieee_asserts, want.ieee_asserts);
    // A different number of generics has to stop here, because the loop indexes both lists up to
    // the wanted size. ASSERT returns from this helper only; the calling test goes on with its
    // next case.
    ASSERT_EQ(got.generics.size(), want.generics.size());
    // Position counts: generics must come out in the order in which the command line gave them.
    for (std::size_t i = 0; i < want.generics.size(); ++i) {
        EXPECT_EQ(got.generics[i].name, want.generics[i].name) << "generic " << i;
        EXPECT_EQ(got.generics[i].value, want.generics[i].value) << "generic " << i;
    }
}

class CommandLine : public ::testing::Test {
protected:
    void SetUp() override { rt::set_program_name("lumivex_tb"); }
};

TEST_F(CommandLine, AcceptedCommandLines) {
    using rt::RunOptions;
    // A case states only its difference from the defaults, so a lambda with an empty body demands
    // that the line leaves the default options.
    struct Case {
        std::vector<const char *> args;           // after the program name
        std::function<void(RunOptions &)> change; // applied to the options of an empty line
    };
    // Rules worth keeping in view: a repeated option takes its last value, so 1ms then 2ns gives
    // 2ns; --activity=min and --ieee-asserts=enable restore the defaults; arguments starting with
    // + are skipped; nothing after -- is read. A generic splits at its first =, so -gmode=a=b has
    // the value a=b, and its value may be empty. Digits below 1 fs are accepted when they are
    // zeros, as in 3.000fs. 9223372ms is 9223372000000000000 fs and still fits.
    const Case cases[] = {
        {{}, [](RunOptions &) {}},
        {{"--stop-time=1ms"}, [](RunOptions &o) { o.stop_time = 1 * ms; }},
        {{"--stop-time=500us"}, [](RunOptions &o) { o.stop_time = 500 * us; }},
        {{"--stop-time=7sec"}, [](RunOptions &o) { o.stop_time = 7 * sec; }},
        {{"--stop-time=41666500ps"}, [](RunOptions &o) { o.stop_time = 41666500 * ps; }},
        {{"--stop-time=83333ns"}, [](RunOptions &o) { o.stop_time = 83333 * ns; }},
        {{"--stop-time=0fs"}, [](RunOptions &o) { o.stop_time = 0; }},
        {{"--stop-time=007ns"}, [](RunOptions &o) { o.stop_time = 7 * ns; }},
        {{"--stop-time=9223sec"}, [](RunOptions &o) { o.stop_time = 9223 * sec; }},
        {{"--stop-time=9223372036854775807fs"}, [](RunOptions &o) { o.stop_time = INT64_MAX; }},
        {{"--stop-time=9223372ms"}, [](RunOptions &o) { o.stop_time = 9223372 * ms; }},
        {{"--stop-time=1ms", "--stop-time=2ns"}, [](RunOptions &o) { o.stop_time = 2 * ns; }},
        // A fraction is exact as long as it lands on whole femtoseconds.
        {{"--stop-time=1.5ns"}, [](RunOptions &o) { o.stop_time = 1500000; }},
        {{"--stop-time=2.5sec"}, [](RunOptions &o) { o.stop_time = 2500 * ms; }},
        {{"--stop-time=41.6665us"}, [](RunOptions &o) { o.stop_time = 41666500 * ps; }},
        {{"--stop-time=1.0005376645sec"}, [](RunOptions &o) { o.stop_time = 1000537664500000; }},
        {{"--stop-time=0.001ps"}, [](RunOptions &o) { o.stop_time = 1; }},
        {{"--stop-time=3.000fs"}, [](RunOptions &o) { o.stop_time = 3; }},
        {{"--stop-time=9223.372036854775807sec"}, [](RunOptions &o) { o.stop_time = INT64_MAX; }},
        {{"--stop-delta=1"}, [](RunOptions &o) { o.stop_delta = 1; }},
        {{"--stop-delta=4294967295"}, [](RunOptions &o) { o.stop_delta = 4294967295u; }},
        {{"--vcd=-"}, [](RunOptions &o) { o.vcd = "-"; }},
        {{"--vcd=out/a=b.vcd"}, [](RunOptions &o) { o.vcd = "out/a=b.vcd"; }},
        {{"--vcdgz=run.vcd.gz"}, [](RunOptions &o) { o.vcdgz = "run.vcd.gz"; }},
        {{"--fst=run.fst"}, [](RunOptions &o) { o.fst = "run.fst"; }},
        {{"--wave=run.ghw"}, [](RunOptions &o) { o.wave = "run.ghw"; }},
        {{"--read-wave-opt=in.opt"}, [](RunOptions &o) { o.read_wave_opt = "in.opt"; }},
        {{"--write-wave-opt=out.opt"}, [](RunOptions &o) { o.write_wave_opt = "out.opt"; }},
        {{"--vcd-enums", "--no-run", "--checks"},
         [](RunOptions &o) { o.vcd_enums = o.no_run = o.checks = true; }},
        {{"--activity=none"}, [](RunOptions &o) { o.activity = rt::Activity::none; }},
        {{"--activity=all"}, [](RunOptions &o) { o.activity = rt::Activity::all; }},
        {{"--activity=all", "--activity=min"}, [](RunOptions &) {}},
        {{"--ieee-asserts=disable"},
         [](RunOptions &o) { o.ieee_asserts = rt::IeeeAsserts::disable; }},
        {{"--ieee-asserts=disable-at-0"},
         [](RunOptions &o) { o.ieee_asserts = rt::IeeeAsserts::disable_at_0; }},
        {{"--ieee-asserts=disable", "--ieee-asserts=enable"}, [](RunOptions &) {}},
        {{"-gwidth=8", "-gmode=a=b", "-gname="},
         [](RunOptions &o) { o.generics = {{"width", "8"}, {"mode", "a=b"}, {"name", ""}}; }},
        {{"--help"}, [](RunOptions &o) { o.help = true; }},
        {{"-h"}, [](RunOptions &o) { o.help = true; }},
        {{"+plusarg", "+vcd=", "+", "--no-run"}, [](RunOptions &o) { o.no_run = true; }},
        {{"--stop-time=1ms", "--", "--bogus", "--stop-time=2ms", "--vcd="},
         [](RunOptions &o) { o.stop_time = 1 * ms; }},
        {{"--"}, [](RunOptions &) {}},
        {{"--stop-time=1ms", "--fst=lumivex.fst", "--vcd-enums", "--stop-delta=100"},
         [](RunOptions &o) {
             // Several different options on one line must all take effect, without one resetting
             // another.
             o.stop_time = 1 * ms;
             o.fst = "lumivex.fst";
             o.vcd_enums = true;
             o.stop_delta = 100;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args));
        // Starts from the defaults, so the comparison also catches an option that changes a field
        // it should leave alone.
        RunOptions want;
        c.change(want);
        // Capture starts before the parser runs, so that anything it prints can be compared
        // afterwards.
        testing::internal::CaptureStdout();
        // Declared outside the try block because the comparison needs it after the block ends.
        RunOptions got;
        bool threw = false;
        try {
            got = parse(c.args);
        } catch (const rt::FatalError &) {
            threw = true;
        }
        // The capture ends before any assertion: a failure reported earlier would go into the
        // captured text, and googletest allows only one capture of standard output at a time.
        const std::string printed = testing::internal::GetCapturedStdout();
        // An unexpected rejection ends the whole table here, with the parser's own message as the
        // explanation, since got would then hold only default values.
        ASSERT_FALSE(threw) << printed;
        // An accepted command line prints nothing at all, and that includes --help: the parser
        // only sets the flag.
        EXPECT_EQ(printed, "");
        expect_same(got, want);
    }
}

TEST_F(CommandLine, RejectedCommandLines) {
    // For text that is not a plain decimal number directly followed by a lower-case unit: no unit
    // (5), a sign (+1ns), a blank (1 ns), or a point without digits on both sides (1.ns, .5ns).
    const std::string stop_time_expected =
        " (expected a number followed by fs, ps, ns, us, ms or sec)\n";
    // For well-formed times beyond the signed 64-bit range. 9224sec is 9224 * 10^15 fs, above the
    // limit; 9223.372036854775808sec is above it by exactly 1 fs.
    const std::string too_large = " (larger than the largest time, 9223372036854775807fs)\n";
    // For well-formed times that do not land on a whole femtosecond: 1.5fs leaves half of one and
    // 0.0001ps is a tenth of one. Such values are rejected, not rounded.
    const std::string too_fine = " (finer than the resolution of 1 fs)\n";
    // The count must lie in 1 to 4294967295, the unsigned 32-bit maximum, so 0 and 4294967296 fail
    // with the same text as a value that is no number.
    const std::string delta_expected = " (expected a positive integer up to 4294967295)\n";
    const std::string file_expected = " (expected a file name)\n";
    // The quoted value is what follows -g, so -gwidth is reported as 'width'. A generic needs a
    // name and an =: -g=8 fails for its empty name.
    const std::string generic_expected = " (expected -gNAME=VALUE)\n";
    const std::string error = "lumivex_tb:error: ";
    struct Case {
        std::vector<const char *> args; // after the program name
        std::string printed;            // the whole standard output
    };
    // The first bad argument ends parsing: after --bogus, the malformed --stop-time=abc is not
    // mentioned. Values attach with = only, so "--stop-time" followed by "1ms" is an unknown
    // option, and so is a flag given a value, as in --help=1. The options that are not provided
    // are reported by name alone, with or without a value.
    const Case cases[] = {
        {{"--bogus"}, error + "unknown run option '--bogus', try --help\n"},
        {{"stop-time=1ms"}, error + "unknown run option 'stop-time=1ms', try --help\n"},
        {{"--stop-time", "1ms"}, error + "unknown run option '--stop-time', try --help\n"},
        {{"--vcd"}, error + "unknown run option '--vcd', try --help\n"},
        {{"--vcd-enums=yes"}, error + "unknown run option '--vcd-enums=yes', try --help\n"},
        {{"--help=1"}, error + "unknown run option '--help=1', try --help\n"},
        {{"-x"}, error + "unknown run option '-x', try --help\n"},
        {{""}, error + "unknown run option '', try --help\n"},
        {{"--no-run", "--bogus", "--stop-time=abc"},
         error + "unknown run option '--bogus', try --help\n"},

        {{"--stop-time=abc"}, error + "bad value for --stop-time: 'abc'" + stop_time_expected},
        {{"--stop-time=5"}, error + "bad value for --stop-time: '5'" + stop_time_expected},
        {{"--stop-time=-1ns"}, error + "bad value for --stop-time: '-1ns'" + stop_time_expected},
        {{"--stop-time=1 xs"}, error + "bad value for --stop-time: '1 xs'" + stop_time_expected},
        {{"--stop-time=1 ns"}, error + "bad value for --stop-time: '1 ns'" + stop_time_expected},
        {{"--stop-time=1NS"}, error + "bad value for --stop-time: '1NS'" + stop_time_expected},
        {{"--stop-time=1.ns"}, error + "bad value for --stop-time: '1.ns'" + stop_time_expected},
        {{"--stop-time=.5ns"}, error + "bad value for --stop-time: '.5ns'" + stop_time_expected},
        {{"--stop-time=1.5.5ns"}, error + "bad value for --stop-time: '1.5.5ns'" + stop_time_expected},
        {{"--stop-time=1.5fs"}, error + "bad value for --stop-time: '1.5fs'" + too_fine},
        {{"--stop-time=0.0001ps"}, error + "bad value for --stop-time: '0.0001ps'" + too_fine},
        {{"--stop-time=9223.372036854775808sec"},
         error + "bad value for --stop-time: '9223.372036854775808sec'" + too_large},
        {{"--stop-time=+1ns"}, error + "bad value for --stop-time: '+1ns'" + stop_time_expected},
        {{"--stop-time=ns"}, error + "bad value for --stop-time: 'ns'" + stop_time_expected},
        {{"--stop-time=1s"}, error + "bad value for --stop-time: '1s'" + stop_time_expected},
        {{"--stop-time="}, error + "bad value for --stop-time: ''" + stop_time_expected},
        {{"--stop-time=9223372036854775808fs"},
         error + "bad value for --stop-time: '9223372036854775808fs'" + too_large},
        {{"--stop-time=9224sec"}, error + "bad value for --stop-time: '9224sec'" + too_large},
        {{"--stop-time=9223373ms"}, error + "bad value for --stop-time: '9223373ms'" + too_large},
        {{"--stop-time=99999999999999999999999999ps"},
         error + "bad value for --stop-time: '99999999999999999999999999ps'" + too_large},

        {{"--stop-delta=x"}, error + "bad value for --stop-delta: 'x'" + delta_expected},
        {{"--stop-delta=0"}, error + "bad value for --stop-delta: '0'" + delta_expected},
        {{"--stop-delta=-1"}, error + "bad value for --stop-delta: '-1'" + delta_expected},
        {{"--stop-delta=+5"}, error + "bad value for --stop-delta: '+5'" + delta_expected},
        {{"--stop-delta=10 "}, error + "bad value for --stop-delta: '10 '" + delta_expected},
        {{"--stop-delta="}, error + "bad value for --stop-delta: ''" + delta_expected},
        {{"--stop-delta=4294967296"},
         error + "bad value for --stop-delta: '4294967296'" + delta_expected},

        {{"--activity=foo"},
         error + "bad value for --activity: 'foo' (expected none, min or all)\n"},
        {{"--activity="}, error + "bad value for --activity: '' (expected none, min or all)\n"},
        {{"--ieee-asserts=off"},
         error +
             "bad value for --ieee-asserts: 'off' (expected enable, disable or disable-at-0)\n"},

        {{"--vcd="}, error + "bad value for --vcd: ''" + file_expected},
        {{"--vcdgz="}, error + "bad value for --vcdgz: ''" + file_expected},
        {{"--fst="}, error + "bad value for --fst: ''" + file_expected},
        {{"--wave="}, error + "bad value for --wave: ''" + file_expected},
        {{"--read-wave-opt="}, error + "bad value for --read-wave-opt: ''" + file_expected},
        {{"--write-wave-opt="}, error + "bad value for --write-wave-opt: ''" + file_expected},

        {{"-gwidth"}, error + "bad value for -g: 'width'" + generic_expected},
        {{"-g=8"}, error + "bad value for -g: '=8'" + generic_expected},
        {{"-g"}, error + "bad value for -g: ''" + generic_expected},

        {{"--vpi=plugin.so"}, error + "option '--vpi' is not provided by this program\n"},
        {{"--vpi"}, error + "option '--vpi' is not provided by this program\n"},
        {{"--vhpi=plugin.so"}, error + "option '--vhpi' is not provided by this program\n"},
        {{"--sdf=timing.sdf"}, error + "option '--sdf' is not provided by this program\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(joined(c.args));
        testing::internal::CaptureStdout();
        // The options are not looked at here: a rejected line has no result, only the exception
        // and the text printed before it.
        EXPECT_THROW(parse(c.args), rt::FatalError);
        // Compares the whole output, so a second message or a missing newline fails as well.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    }
}

TEST_F(CommandLine, HelpListsTheMainOptionsOneLineEach) {
    const std::string text = rt::help_text();
    // Must stop on an empty text, because back() on an empty string is undefined.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    std::vector<std::string> lines;
    // Cuts the text at each newline. With "a\nb\n" the newlines are found at 1 and 3, start goes
    // 0, 2, 4, and the loop ends at the text's size without adding an empty last line.
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Guards the access to lines[0]. The second line is required to exist, but its content is not
    // checked; the option lines start at index 2.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Usage: lumivex_tb [OPTIONS]");
    // Every line after the heading describes one option, whole.
    for (std::size_t i = 2; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind("  -", 0), 0u) << lines[i];
    // Options that take a value are listed with their =, which keeps the prefixes apart: "--vcd="
    // matches neither the --vcdgz= line nor the --vcd-enums line. The help may describe further
    // options; --wave= is not required here.
    const std::string options[] = {
        "--stop-time=", "--stop-delta=",   "--vcd=",           "--vcdgz=",     "--fst=",
        "--vcd-enums",  "--read-wave-opt=", "--write-wave-opt=", "--activity=", "--ieee-asserts=",
        "--checks",     "--no-run",        "--help",
    };
    for (const std::string &option : options) {
        SCOPED_TRACE(option);
        int count = 0;
        for (const std::string &line : lines) {
            // Drops the two-blank indent. The min keeps the position within the line, because
            // substr throws when it starts past the end; a shorter line gives an empty body, which
            // matches no option.
            const std::string body = line.substr(std::min(line.size(), std::size_t{2}));
            // rfind with position 0 is a prefix test. The second form accepts a line that gives
            // the short name first, as in "-h, --help".
            if (body.rfind(option, 0) == 0 || body.rfind("-h, " + option, 0) == 0)
                ++count;
        }
        // Exactly one line for each option, so both a missing and a repeated description fail,
        // with the full help text shown.
        EXPECT_EQ(count, 1) << text;
    }
}

}  // namespace
