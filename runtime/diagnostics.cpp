// The runtime's messages: every text it prints, the line prefixes and the time format. Each line
// leaves in one write followed by a flush, so that it keeps its place among the program's output.
#include "diagnostics.h"
#include "runtime_context.h"
#include "time_resolution.h"

#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace rt {

namespace {

// The string is built on first use, so it is ready even for a caller that runs during static
// initialization. It stays empty until set_program_name is called, and a prefixed line then begins
// with the bare tag.
std::string &program_name_storage() {
    static std::string name;
    return name;
}

// A line that does not leave whole (the stream closed, a full disk, a pipe without a reader) is
// lost but remembered, so that the program can end with a failure status. It never throws: the
// caller's own error handling goes on as if the line had been printed.
void write_line(std::FILE *stream, std::string line) {
    // The newline joins the text before the write, so that line and terminator go out in the same
    // call.
    line.push_back('\n');
    const std::size_t written = std::fwrite(line.data(), 1, line.size(), stream);
    // A full count from fwrite may only mean that the bytes reached the stream's buffer. A full
    // disk or closed descriptor often shows up first in the flush, so both results are needed.
    const bool flushed = std::fflush(stream) == 0;
    if (written != line.size() || !flushed)
        runtime_context().output_failed = true;  // for the whole run: it ends as a failure
}

// The tag brings its own colons and trailing space: program "sim" with tag ":error: " and message
// "x" gives "sim:error: x". Errors and warnings go to standard output too, in sequence with the
// reports.
void prefixed(std::string_view tag, std::string_view message) {
    std::string line = program_name();
    line += tag;
    line += message;
    write_line(stdout, std::move(line));
}

const char *severity_name(Severity severity) {
    switch (severity) {
    case Severity::note: return "note";
    case Severity::warning: return "warning";
    case Severity::error: return "error";
    case Severity::failure: return "failure";
    }
    // Reached only by a value outside the enumeration, which is then shown as the gravest
    // severity.
    return "failure";
}

}  // namespace

void set_program_name(std::string_view name) { program_name_storage() = name; }

// The reference is to the live storage, so a later set_program_name changes what it shows.
const std::string &program_name() { return program_name_storage(); }

// The flag is only ever raised in this code, by write_line and info_interrupted, so one lost line
// marks the whole run however many later lines succeed.
bool diagnostics_output_failed() { return runtime_context().output_failed; }

// A closed descriptor 1 or 2 would be given to the next file the program opens, and messages would
// then land in that file. This must therefore run before other files are opened.
void hold_closed_standard_streams() {
    for (const int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        // Only EBADF means that the descriptor is closed; after any other outcome it is left as it
        // is.
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Opened for reading only, so that writes to it fail and write_line records the loss; a
        // writable /dev/null would swallow the lines as if they had been printed.
        const int held = ::open("/dev/null", O_RDONLY);
        // open returns the lowest free descriptor. With 0 in use and 1 closed it returns 1, which
        // is already the right place and must stay open. With 0 closed as well it returns 0, which
        // is copied to fd and then closed.
        if (held < 0 || held == fd)
            continue;
        ::dup2(held, fd);
        ::close(held);
    }
}

// Gives a whole number in the largest unit that divides the time exactly, up to ms. With a
// resolution of fs, 2000000 becomes "2ns", 1500000 becomes "1500ps", and one second becomes
// "1000ms".
std::string format_time(rt_time t) {
    // Work on the magnitude as unsigned, so that the most negative time has one too; a time in
    // seconds is written in milliseconds, which needs more than 64 bits near the largest time.
    const bool negative = t < 0;
    // The unsigned subtraction wraps, so -5 gives 5, and the most negative time gives its
    // magnitude without signed overflow.
    unsigned __int128 magnitude = negative ? 0 - static_cast<uint64_t>(t) : static_cast<uint64_t>(t);
    static const char *const units[] = {"fs", "ps", "ns", "us", "ms"};
    const int exponent = time_resolution().exponent;
    // Exponents are powers of ten of a second, in steps of three: -15 gives index 0 (fs), -12
    // gives 1 (ps), -3 gives 4 (ms). Exponent 0 also takes ms, and the factor of 1000 below makes
    // up for it.
    std::size_t unit = exponent >= -3 ? 4 : static_cast<std::size_t>((exponent + 15) / 3);
    if (exponent == 0)
        magnitude *= 1000;
    // Zero divides by everything, so it goes straight to the last unit and prints as "0ms" at
    // every resolution.
    if (magnitude == 0) {
        unit = 4;
    } else {
        while (unit < 4 && magnitude % 1000 == 0) {
            magnitude /= 1000;
            ++unit;
        }
    }
    // Digits are filled in from the end backwards, since std::to_string has no 128-bit overload. A
    // 128-bit value has at most 39 digits, so 48 characters suffice, and the do-while gives zero
    // its one digit.
    char digits[48];
    char *p = digits + sizeof digits;
    do {
        *--p = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    std::string text = negative ? "-" : "";
    text.append(p, static_cast<std::size_t>(digits + sizeof digits - p));
    text += units[unit];
    return text;
}

// The line is printed before the throw and FatalError is thrown without the text, so a handler has
// nothing left to print.
void fatal(std::string_view message) {
    error(message);
    throw FatalError{};
}

void error(std::string_view message) { prefixed(":error: ", message); }

void info(std::string_view message) { prefixed(":info: ", message); }

void warning(std::string_view message) { prefixed(":warning: ", message); }

// Has no program name or tag, as it carries on the message printed just before it.
void continuation(std::string_view line) { write_line(stdout, std::string(line)); }

void error_stream_line(std::string_view line) { write_line(stderr, std::string(line)); }

// Prints a line such as "a.vhdl:12:5:@3ns:(assertion error): text", without the program name. It
// returns for every severity, failure included, so stopping the run is up to the caller.
void report(std::string_view file, int line, int column, rt_time now, bool assertion,
            Severity severity, std::string_view message) {
    std::string text(file);
    text += ':';
    text += std::to_string(line);
    text += ':';
    text += std::to_string(column);
    text += ":@";
    text += format_time(now);
    text += ":(";
    text += assertion ? "assertion " : "report ";
    text += severity_name(severity);
    text += "): ";
    text += message;
    write_line(stdout, std::move(text));
}

void fatal_inconsistent_flags() {
    fatal("runtime is not consistent with the flags used for your design");
}

void fatal_unhandled_time_resolution() { fatal("unhandled time resolution"); }

void fatal_unknown_generic(std::string_view name) {
    std::string text = "cannot find in top entity generic '";
    text += name;
    text += '\'';
    fatal(text);
}

void fatal_several_sources(std::string_view signal_path) {
    std::string line = "for signal: ";
    line += signal_path;
    // The signal's path goes to standard error and the error itself to standard output. The path
    // must come first because fatal does not return.
    error_stream_line(line);
    fatal("several sources for unresolved signal");
}

void fatal_negative_timeout(std::string_view file, int32_t line) {
    std::string text = "negative timeout clause at ";
    text += file;
    text += " line ";
    text += std::to_string(line);
    fatal(text);
}

void fatal_wait_in_sensitized_process() { fatal("wait statement in a sensitized process"); }

void fatal_non_empty_stack2() { fatal("non-empty stack2"); }

void fatal_program_error(std::string_view file, int32_t line, uint32_t code) {
    std::string text = "unknown error code ";
    text += std::to_string(code);
    text += " at ";
    text += file;
    text += ':';
    text += std::to_string(line);
    fatal(text);
}

void fatal_bound_check(std::string_view file, int32_t line, std::string_view process_path) {
    std::string text = "bound check failure at ";
    text += file;
    text += ':';
    text += std::to_string(line);
    // error is used here instead of fatal because a second line, naming the process, must still
    // follow; the throw at the end then does what fatal would have done.
    error(text);
    std::string where = "in process ";
    where += process_path;
    continuation(where);
    throw FatalError{};
}

void fatal_unknown_run_option(std::string_view arg) {
    std::string text = "unknown run option '";
    text += arg;
    text += "', try --help";
    fatal(text);
}

// For the argument "-gfoo" the command line passes option "-g" and value "foo", which prints "bad
// value for -g: 'foo' (expected -gNAME=VALUE)".
void fatal_bad_option_value(std::string_view option, std::string_view value,
                            std::string_view expected) {
    std::string text = "bad value for ";
    text += option;
    text += ": '";
    text += value;
    text += "' (";
    text += expected;
    text += ')';
    fatal(text);
}

void fatal_option_not_provided(std::string_view option) {
    std::string text = "option '";
    text += option;
    text += "' is not provided by this program";
    fatal(text);
}

// ---- The kernel's contracts and the standard packages' texts -------------------------------

namespace {

// Marks a broken contract inside the runtime, as opposed to a mistake in the design or on the
// command line. It ends in fatal, so the line reads "sim:error: internal error: ...".
[[noreturn]] void fatal_internal(std::string_view what) {
    std::string text = "internal error: ";
    text += what;
    fatal(text);
}

}  // namespace

void fatal_timed_wait_while_waiting(std::string_view process_path, std::string_view file,
                                    int32_t line) {
    // The views are turned into strings because operator+ does not join a std::string and a
    // string_view.
    fatal_internal("process " + std::string(process_path) + " started a timed wait at " +
                   std::string(file) + " line " + std::to_string(line) +
                   " while another one is pending");
}

void fatal_sensitivity_of_waiting_process(std::string_view process_path) {
    fatal_internal("sensitivity added to process " + std::string(process_path) +
                   ", which has timed waits");
}

void fatal_sensitivity_without_process() {
    fatal_internal("sensitivity added before any process was registered");
}

void fatal_package_beyond_slots(std::string_view package, uint32_t slot_count) {
    fatal_internal("package " + std::string(package) + " registered beyond the " +
                   std::to_string(slot_count) + " package slots of the top");
}

void fatal_created_after_elaboration(std::string_view what) {
    fatal_internal(std::string(what) + " created after the elaboration");
}

void fatal_stack2_overflow() { fatal("secondary stack overflow"); }

// Only reports and returns, so the calling operation goes on to deliver its result. At time zero a
// truncation prints "numeric_std:1234:5:@0ms:(assertion warning): NUMERIC_STD.TO_UNSIGNED: vector
// truncated".
void report_numeric_std_warning(NumericStdWarning warning, rt_time now) {
    std::string_view message;
    switch (warning) {
    case NumericStdWarning::equal_null_argument:
        message = "NUMERIC_STD.\"=\": null argument detected, returning FALSE";
        break;
    case NumericStdWarning::equal_metavalue:
        message = "NUMERIC_STD.\"=\": metavalue detected, returning FALSE";
        break;
    case NumericStdWarning::vector_truncated:
        message = "NUMERIC_STD.TO_UNSIGNED: vector truncated";
        break;
    }
    // The package's assertions name one position of its source.
    report("numeric_std", 1234, 5, now, true, Severity::warning, message);
}

// Prints without throwing, unlike the fatal functions, so control returns to the caller; the same
// holds for simulation_failed and the info functions below.
void error_during_elaboration() { error("error during elaboration"); }

void simulation_failed() { error("simulation failed"); }

void info_stopped_by_stop_time(rt_time now) {
    info("simulation stopped by --stop-time @" + format_time(now));
}

void info_stopped_by_stop_delta(rt_time now, uint32_t limit) {
    info("simulation stopped @" + format_time(now) + " by --stop-delta=" + std::to_string(limit));
}

// ---- Waveform and option files, and interrupted runs ----

namespace {

// Each text completes the "cannot ..." of file_problem_text, so it must start with a bare verb.
const char *action_text(FileAction action) {
    switch (action) {
    case FileAction::open_wave: return "open waveform file";
    case FileAction::write_wave: return "write waveform file";
    case FileAction::close_wave: return "close waveform file";
    case FileAction::replace_wave: return "replace waveform file";
    case FileAction::create_wave_opt: return "create wave option file";
    case FileAction::read_wave_opt: return "read wave option file";
    case FileAction::write_wave_opt: return "write wave option file";
    }
    return "use file";
}

// Shared by the standard output and standard error variants, so both word a problem alike: "cannot
// open waveform file 'a.vcd': not a regular file".
std::string file_problem_text(FileAction action, const std::string &path, std::string_view reason) {
    return std::string("cannot ") + action_text(action) + " '" + path + "': " + std::string(reason);
}

// A fatal error whose line goes to standard error (the FST writer's lines).
[[noreturn]] void fatal_on_error_stream(std::string_view message) {
    // Builds the same prefix as prefixed(), which cannot be used because it writes to standard
    // output.
    std::string line = program_name();
    line += ":error: ";
    line += message;
    write_line(stderr, std::move(line));
    throw FatalError{};
}

// Whether standard output takes a line within a second: a pipe or terminal whose reader has
// stopped reading would otherwise hold an interrupted run for ever.
bool standard_output_takes_a_line() {
    struct stat status {};
    // Regular files and block devices have no reader to wait for. If fstat fails the answer is
    // also yes, and the write itself then discovers and records the problem.
    if (::fstat(STDOUT_FILENO, &status) != 0 || S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
        return true;
    pollfd ready{STDOUT_FILENO, POLLOUT, 0};
    // poll returns 0 after the 1000 ms and -1 on an error, and both count as no. It can also
    // return 1 for a hang-up or error alone, hence the separate test of POLLOUT.
    return ::poll(&ready, 1, 1000) == 1 && (ready.revents & POLLOUT) != 0;
}

}  // namespace

// The caller passes the error number it saved, since errno may be changed by any call made in
// between.
void fatal_file_error(FileAction action, const std::string &path, int error_number) {
    fatal_file_problem(action, path, std::strerror(error_number));
}

void fatal_file_problem(FileAction action, const std::string &path, std::string_view reason) {
    fatal(file_problem_text(action, path, reason));
}

void fatal_not_regular_file(const std::string &path) {
    fatal_file_problem(FileAction::open_wave, path, "not a regular file");
}

void fatal_same_output_file(const std::string &path, std::string_view first,
                            std::string_view second) {
    fatal("'" + path + "' is given to both " + std::string(first) + " and " + std::string(second) +
          ": each output needs a file of its own");
}

void fatal_wave_opt_exists(const std::string &path) {
    fatal("wave option file '" + path + "' already exists: it is never overwritten");
}

void fatal_wave_opt_too_large(const std::string &path) {
    fatal_file_problem(FileAction::read_wave_opt, path, "larger than 16 MiB");
}

void fatal_wave_opt_malformed(const std::string &path, std::size_t line, std::string_view text,
                              MalformedPath why) {
    // The finished line has the form "opts:3: malformed path 'top/clk': a path starts with '/'",
    // where line is the line within the option file.
    const char *reason = "";
    switch (why) {
    case MalformedPath::no_leading_slash: reason = "a path starts with '/'"; break;
    case MalformedPath::blank: reason = "one path a line, without blanks"; break;
    case MalformedPath::empty_name: reason = "empty name"; break;
    case MalformedPath::no_signal: reason = "a path names a scope and a signal"; break;
    }
    fatal(path + ":" + std::to_string(line) + ": malformed path '" + std::string(text) + "': " + reason);
}

void fatal_wave_opt_no_match(const std::string &path, std::size_t line, std::string_view text) {
    fatal(path + ":" + std::to_string(line) + ": no signal matches '" + std::string(text) + "'");
}

// Same wording as fatal_file_error, but on standard error.
void fatal_fst_error(FileAction action, const std::string &path, int error_number) {
    fatal_on_error_stream(file_problem_text(action, path, std::strerror(error_number)));
}

// The detail is used only for a refused variable, as its name; for the other problems it is
// ignored. The action is reported as writing the waveform file in every case.
void fatal_fst_problem(const std::string &path, FstProblem problem, std::string_view detail) {
    std::string reason;
    switch (problem) {
    case FstProblem::enum_table_refused: reason = "enumeration table refused"; break;
    case FstProblem::variable_refused: reason = "variable '" + std::string(detail) + "' refused"; break;
    case FstProblem::seek_failed: reason = "seek failed"; break;
    case FstProblem::incomplete:
        reason = "the FST library could not write it whole (is its disk full?)";
        break;
    case FstProblem::mapped_file_fault:
        reason = "the FST library lost a memory-mapped temporary file (is its disk full?)";
        break;
    }
    fatal_on_error_stream(file_problem_text(FileAction::write_wave, path, reason));
}

// It allocates strings and uses stdio, neither of which is allowed inside a signal handler, so
// call it from ordinary code once the signal has been noticed.
void info_interrupted(rt_time now, int signo) {
    const char *name = signo == SIGINT    ? "SIGINT"
                       : signo == SIGTERM ? "SIGTERM"
                       : signo == SIGHUP  ? "SIGHUP"
                                          : "a signal";
    // Asked before writing, because a write to a stalled pipe would block. The skipped line counts
    // as lost output, just as in write_line, so the run still ends as a failure.
    if (!standard_output_takes_a_line()) {
        runtime_context().output_failed = true;
        return;
    }
    info(std::string("simulation interrupted by ") + name + " @" + format_time(now));
}

}  // namespace rt
