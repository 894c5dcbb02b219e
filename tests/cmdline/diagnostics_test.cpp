// The runtime's messages: the time format and the exact lines that each message function prints.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "diagnostics.h"

namespace {

TEST(FormatTime, LargestWholeUnit) {
    struct Case {
        rt_time t;            // femtoseconds
        const char *expected; // the printed time
    };
    const Case cases[] = {
        {0, "0ms"},
        {1, "1fs"},
        {999, "999fs"},
        {1000, "1ps"},
        {1001, "1001fs"},
        {1000000, "1ns"},
        {41666500000, "41666500ps"},
        {83333000000, "83333ns"},
        {541664500000, "541664500ps"},
        {500000000000, "500us"},
        {1000000000000, "1ms"},
        {1000000000001, "1000000000001fs"},
        {3000000000000000, "3000ms"},
        {3000000000000000000, "3000000ms"},
        {1000000000000000000, "1000000ms"},
        {-7, "-7fs"},
        {-1000, "-1ps"},
        {-500000000000, "-500us"},
        {-1000000000000, "-1ms"},
        {INT64_MAX, "9223372036854775807fs"},
        {INT64_MIN, "-9223372036854775808fs"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(rt::format_time(c.t), c.expected);
    }
}

TEST(Diagnostics, MessageTexts) {
    struct Case {
        const char *what;           // the call, for the trace
        std::function<void()> call; // prints the message
        bool fatal;                 // throws FatalError after printing
        std::string out;            // the whole standard output
        std::string err;            // the whole standard error
    };
    using rt::Severity;
    const Case cases[] = {
        {"fatal", [] { rt::fatal("boom"); }, true, "lumivex_tb:error: boom\n", ""},
        {"error", [] { rt::error("bad"); }, false, "lumivex_tb:error: bad\n", ""},
        {"info", [] { rt::info("hello"); }, false, "lumivex_tb:info: hello\n", ""},
        {"warning", [] { rt::warning("careful"); }, false, "lumivex_tb:warning: careful\n", ""},
        {"continuation", [] { rt::continuation("in process x"); }, false, "in process x\n", ""},
        {"error_stream_line", [] { rt::error_stream_line("on stderr"); }, false, "",
         "on stderr\n"},
        {"report assertion warning",
         [] {
             rt::report("numeric_std", 1234, 5, 541664500000, true, Severity::warning,
                        "NUMERIC_STD.\"=\": metavalue detected, returning FALSE");
         },
         false,
         "numeric_std:1234:5:@541664500ps:(assertion warning): NUMERIC_STD.\"=\": metavalue "
         "detected, returning FALSE\n",
         ""},
        {"report note",
         [] { rt::report("lumivex_tb", 40, 3, 0, false, Severity::note, "start"); }, false,
         "lumivex_tb:40:3:@0ms:(report note): start\n", ""},
        {"report error",
         [] { rt::report("lumivex", 7, 12, 1000000000000, false, Severity::error, "e"); }, false,
         "lumivex:7:12:@1ms:(report error): e\n", ""},
        {"assertion failure",
         [] { rt::report("lumivex", 9, 1, 1, true, Severity::failure, "f"); }, false,
         "lumivex:9:1:@1fs:(assertion failure): f\n", ""},
        {"fatal_inconsistent_flags", [] { rt::fatal_inconsistent_flags(); }, true,
         "lumivex_tb:error: runtime is not consistent with the flags used for your design\n", ""},
        {"fatal_unhandled_time_resolution", [] { rt::fatal_unhandled_time_resolution(); }, true,
         "lumivex_tb:error: unhandled time resolution\n", ""},
        {"fatal_unknown_generic", [] { rt::fatal_unknown_generic("width"); }, true,
         "lumivex_tb:error: cannot find in top entity generic 'width'\n", ""},
        {"fatal_several_sources", [] { rt::fatal_several_sources(":lumivex_tb:clk"); }, true,
         "lumivex_tb:error: several sources for unresolved signal\n",
         "for signal: :lumivex_tb:clk\n"},
        {"fatal_negative_timeout", [] { rt::fatal_negative_timeout("lumivex_tb", 42); }, true,
         "lumivex_tb:error: negative timeout clause at lumivex_tb line 42\n", ""},
        {"fatal_wait_in_sensitized_process", [] { rt::fatal_wait_in_sensitized_process(); },
         true, "lumivex_tb:error: wait statement in a sensitized process\n", ""},
        {"fatal_non_empty_stack2", [] { rt::fatal_non_empty_stack2(); }, true,
         "lumivex_tb:error: non-empty stack2\n", ""},
        {"fatal_program_error", [] { rt::fatal_program_error("lumivex_tb", 57, 6); }, true,
         "lumivex_tb:error: unknown error code 6 at lumivex_tb:57\n", ""},
        {"fatal_bound_check",
         [] { rt::fatal_bound_check("lumivex", 31, ":lumivex_tb:lumivex_0:compteur_base0:p0"); },
         true,
         "lumivex_tb:error: bound check failure at lumivex:31\n"
         "in process :lumivex_tb:lumivex_0:compteur_base0:p0\n",
         ""},
        {"fatal_unknown_run_option", [] { rt::fatal_unknown_run_option("--x"); }, true,
         "lumivex_tb:error: unknown run option '--x', try --help\n", ""},
        {"fatal_bad_option_value",
         [] { rt::fatal_bad_option_value("--activity", "foo", "expected none, min or all"); },
         true, "lumivex_tb:error: bad value for --activity: 'foo' (expected none, min or all)\n",
         ""},
        {"fatal_option_not_provided", [] { rt::fatal_option_not_provided("--vpi"); }, true,
         "lumivex_tb:error: option '--vpi' is not provided by this program\n", ""},
        {"error_during_elaboration", [] { rt::error_during_elaboration(); }, false,
         "lumivex_tb:error: error during elaboration\n", ""},
        {"simulation_failed", [] { rt::simulation_failed(); }, false,
         "lumivex_tb:error: simulation failed\n", ""},
        {"info_stopped_by_stop_time", [] { rt::info_stopped_by_stop_time(3000000000000000); },
         false, "lumivex_tb:info: simulation stopped by --stop-time @3000ms\n", ""},
        {"info_stopped_by_stop_delta",
         [] { rt::info_stopped_by_stop_delta(41666500000, 5000); }, false,
         "lumivex_tb:info: simulation stopped @41666500ps by --stop-delta=5000\n", ""},
    };
    rt::set_program_name("lumivex_tb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool threw = false;
        try {
            c.call();
        } catch (const rt::FatalError &) {
            threw = true;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(threw, c.fatal);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

TEST(Diagnostics, PrefixIsTheProgramNameAsGiven) {
    rt::set_program_name("./build/lumivex_tb");
    testing::internal::CaptureStdout();
    rt::info("x");
    rt::warning("y");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "./build/lumivex_tb:info: x\n./build/lumivex_tb:warning: y\n");
    rt::set_program_name("lumivex_tb");
}

}  // namespace
