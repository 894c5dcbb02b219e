// The runtime's messages: the time format, the exact lines that each message function prints,
// and what happens when standard output or standard error cannot take them.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "diagnostics.h"

namespace {

// Pins the texts of the runtime's messages and checks that lost output is noticed. Times are
// formatted and compared directly; then each message call runs with both standard streams
// captured, so that its text, its stream and whether it throws rt::FatalError are checked
// together. The tests of failing output run in child processes, because they repoint or close real
// descriptors and set a failure flag that stays set. A child reduces what it saw to an exit code,
// which EXPECT_EXIT compares in the parent.
TEST(FormatTime, LargestWholeUnit) {
    struct Case {
        rt_time t;            // femtoseconds
        const char *expected; // the printed time
    };
    // The unit is the largest one, up to ms, that divides the time without a remainder.
    // 41666500000 fs is 41666500 ps but 41666.5 ns, so it prints in ps; 83333000000 fs reaches
    // 83333ns. Seconds are not used: 3 * 10^15 fs prints as 3000ms. Zero prints as 0ms. Negative
    // times follow the same rule, down to INT64_MIN, whose magnitude does not fit in a signed
    // 64-bit integer.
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
        // Shows the raw femtoseconds next to the printed text when a case fails.
        SCOPED_TRACE(c.t);
        EXPECT_EQ(rt::format_time(c.t), c.expected);
    }
}

TEST(Diagnostics, MessageTexts) {
    // Each case fixes both streams in full, so a message that goes to the wrong one fails twice:
    // once as missing, once as unexpected.
    struct Case {
        const char *what;           // the call, for the trace
        std::function<void()> call; // prints the message
        bool fatal;                 // throws FatalError after printing
        std::string out;            // the whole standard output
        std::string err;            // the whole standard error
    };
    using rt::Severity;
    // The fatal functions print first and then throw; error, and even a report of severity
    // failure, print and return. Most lines begin with the program name, but continuation,
    // error_stream_line and report add none. fatal_several_sources is the case that writes to both
    // streams: the error goes to standard output and the signal's name to standard error.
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
             // Traces into the expected line as follows: the name and the two numbers become
             // numeric_std:1234:5, the time 541664500000 fs becomes @541664500ps because it is not
             // a whole number of ns, and true selects the word assertion where false gives report.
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
    // The name has to be set before the first call, since the expected texts contain it.
    rt::set_program_name("lumivex_tb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both streams are captured for each case, also where one of them is expected to stay
        // empty.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        bool threw = false;
        try {
            c.call();
        } catch (const rt::FatalError &) {
            threw = true;
        }
        // Both captures end before the first check, so that a failure report reaches the real
        // output and the next case can start new captures.
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        // Checked in both directions: a fatal message that returns and a plain message that throws
        // are both failures.
        EXPECT_EQ(threw, c.fatal);
        EXPECT_EQ(out, c.out);
        EXPECT_EQ(err, c.err);
    }
}

// The path is kept as it was given: the directory part of ./build/lumivex_tb is not removed from
// the prefix.
TEST(Diagnostics, PrefixIsTheProgramNameAsGiven) {
    rt::set_program_name("./build/lumivex_tb");
    testing::internal::CaptureStdout();
    rt::info("x");
    rt::warning("y");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "./build/lumivex_tb:info: x\n./build/lumivex_tb:warning: y\n");
    // The name outlives this test, so the usual one is put back for whatever runs later in the
    // same process.
    rt::set_program_name("lumivex_tb");
}

// Where the descriptor of a standard stream is pointed before a message is printed.
enum class Sink { dev_null, reading_pipe, dev_full, closed, pipe_without_reader };

// Points fd at the sink (the descriptors it opens stay open until the process ends).
void redirect(int fd, Sink sink) {
    // After each branch that opens something, fd itself refers to the sink and the temporary
    // descriptor is closed, so fd is the one descriptor left for writing to it.
    switch (sink) {
    case Sink::dev_null:
    case Sink::dev_full: {
        // On Linux, /dev/null accepts each write, while /dev/full refuses each one with ENOSPC, as
        // a full disk would.
        const int target = ::open(sink == Sink::dev_null ? "/dev/null" : "/dev/full", O_WRONLY);
        ::dup2(target, fd);
        ::close(target);
        break;
    }
    // Nothing takes the descriptor's place, so a write to it fails with EBADF.
    case Sink::closed:
        ::close(fd);
        break;
    case Sink::reading_pipe:
    case Sink::pipe_without_reader: {
        // ends[0] is the reading end and ends[1] the writing end.
        int ends[2];
        if (::pipe(ends) != 0)
            std::abort();
        // Closing the reading end makes a write fail with EPIPE. For the other sink it stays open
        // though nobody reads from it, so the message must fit in the pipe's buffer.
        if (sink == Sink::pipe_without_reader)
            ::close(ends[0]);
        ::dup2(ends[1], fd);
        ::close(ends[1]);
        break;
    }
    }
}

// Runs in a child process (the failure flag is never cleared): prints with fd redirected, puts
// fd back, and exits with 1 when the failure flag is set, 0 when it is not.
[[noreturn]] void print_and_exit_with_flag(int fd, Sink sink, const std::function<void()> &print) {
    // The program ignores SIGPIPE, so that a pipe without a reader gives EPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    // Empties the stdio buffers while fd still leads to its old target. Text left over from before
    // would otherwise go to the sink and could set the failure flag in place of the message under
    // test.
    std::fflush(nullptr);
    // A copy of the original stream, needed to put fd back once the flag has been read.
    const int saved = ::dup(fd);
    redirect(fd, sink);
    // Fatal messages throw after printing. The exception is dropped because only the state of the
    // output matters here.
    try {
        print();
    } catch (const rt::FatalError &) {
    }
    // Read while fd still leads to the sink, so the result covers the message alone. The failure
    // must be known by now, even for a short line that stdio would first keep in its buffer.
    const bool failed = rt::diagnostics_output_failed();
    ::dup2(saved, fd);
    ::close(saved);
    // _Exit leaves without flushing stdio, running exit handlers or destroying static objects, so
    // nothing else is written from the child.
    std::_Exit(failed ? 1 : 0);
}

TEST(DiagnosticsOutputFaults, AFailedWriteIsRemembered) {
    struct Case {
        const char *what;            // for the trace
        int fd;                      // the stream the message goes to
        Sink sink;                   // where that stream leads
        std::function<void()> print; // one message
        bool failed;                 // the failure flag afterwards
    };
    // Short messages of different kinds: a plain line, one that throws, a report and a line on
    // standard error. Each has to notice a failed write.
    const auto info = [] { rt::info("simulation stopped"); };
    const auto fatal = [] { rt::fatal_unknown_run_option("--bogus"); };
    const auto report = [] {
        rt::report("lumivex_tb", 40, 3, 0, false, rt::Severity::note, "start");
    };
    const auto on_stderr = [] { rt::error_stream_line("for signal: :lumivex_tb:clk"); };
    // Longer than any stdio buffer, so that fwrite itself meets the error.
    const auto long_line = [] { rt::info(std::string(1 << 20, 'x')); };
    // The first three cases show that the flag stays clear when the stream accepts the text, so a
    // flag that was simply stuck at true would fail. The others cover a full device, a closed
    // descriptor and a broken pipe, on standard output and on standard error.
    const Case cases[] = {
        {"info to /dev/null", STDOUT_FILENO, Sink::dev_null, info, false},
        {"info to a pipe with a reader", STDOUT_FILENO, Sink::reading_pipe, info, false},
        {"stderr line to /dev/null", STDERR_FILENO, Sink::dev_null, on_stderr, false},
        {"info to /dev/full", STDOUT_FILENO, Sink::dev_full, info, true},
        {"fatal to /dev/full", STDOUT_FILENO, Sink::dev_full, fatal, true},
        {"report to /dev/full", STDOUT_FILENO, Sink::dev_full, report, true},
        {"long line to /dev/full", STDOUT_FILENO, Sink::dev_full, long_line, true},
        {"info with stdout closed", STDOUT_FILENO, Sink::closed, info, true},
        {"fatal with stdout closed", STDOUT_FILENO, Sink::closed, fatal, true},
        {"info to a pipe without reader", STDOUT_FILENO, Sink::pipe_without_reader, info, true},
        {"stderr line to /dev/full", STDERR_FILENO, Sink::dev_full, on_stderr, true},
        {"stderr line with stderr closed", STDERR_FILENO, Sink::closed, on_stderr, true},
    };
    rt::set_program_name("lumivex_tb");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The call runs in a child, which leaves the parent's streams and failure flag untouched
        // and gives each case a fresh flag. Exit code 1 stands for a remembered failure.
        EXPECT_EXIT(print_and_exit_with_flag(c.fd, c.sink, c.print),
                    testing::ExitedWithCode(c.failed ? 1 : 0), "");
    }
}

// Child processes of the next test; each exits with 0 when the stream behaved as it must.
[[noreturn]] void closed_stdout_is_held() {
    // Flushes earlier text before its descriptor is closed, so that it neither gets lost nor
    // counts as a failed write.
    std::fflush(nullptr);
    ::close(STDOUT_FILENO);
    // Has to run before anything else is opened: POSIX hands out the lowest free descriptor, which
    // would now be standard output's.
    rt::hold_closed_standard_streams();
    // A writable array, because mkstemp replaces the six X characters in place.
    char name[] = "/tmp/diagnostics_test_XXXXXX";
    const int file = ::mkstemp(name);
    ::unlink(name);
    rt::info("lost");
    // The distance to the end is the file's size, so it shows whether the message landed in the
    // file.
    const off_t size = ::lseek(file, 0, SEEK_END);
    // Three conditions: the file did not get standard output's descriptor, it stayed empty, and
    // the lost message was remembered. If mkstemp fails, lseek returns -1 and the child exits with
    // 1.
    std::_Exit(file != STDOUT_FILENO && size == 0 && rt::diagnostics_output_failed() ? 0 : 1);
}

[[noreturn]] void open_stdout_is_kept() {
    std::fflush(nullptr);
    // A pipe lets one process write the message and read it back, as the short line fits in the
    // pipe's buffer.
    int ends[2];
    if (::pipe(ends) != 0)
        std::abort();
    ::dup2(ends[1], STDOUT_FILENO);
    ::close(ends[1]);
    // Called with standard output open, this must not replace it; otherwise the message would not
    // arrive in the pipe.
    rt::hold_closed_standard_streams();
    rt::set_program_name("lumivex_tb");
    rt::info("kept");
    // Zero-filled and read with one byte less than its size, so the text is terminated whatever
    // the read returns.
    char got[64] = {};
    // Relies on info having pushed its line out of the stdio buffer before it returned.
    const ssize_t size = ::read(ends[0], got, sizeof got - 1);
    const bool same = size > 0 && std::string(got) == "lumivex_tb:info: kept\n";
    // The text must have arrived unchanged, and a successful write must not set the failure flag.
    std::_Exit(same && !rt::diagnostics_output_failed() ? 0 : 1);
}

TEST(DiagnosticsOutputFaults, AClosedStandardOutputStaysClosed) {
    // A file opened after the start must not take standard output's descriptor: the diagnostics
    // would then land in it and nothing would fail.
    EXPECT_EXIT(closed_stdout_is_held(), testing::ExitedWithCode(0), "");
    // An open standard output is left as it is.
    EXPECT_EXIT(open_stdout_is_kept(), testing::ExitedWithCode(0), "");
}

}  // namespace
