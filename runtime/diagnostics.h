// Every message the runtime prints: fatal errors, information, warnings and report lines, with
// their texts in one place and one time format. Diagnostics go to standard output; the few
// lines that precede an error on standard error are marked as such.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "abi/rt_abi.h"

namespace rt {

// Thrown after a fatal error has been printed. Not derived from std::exception, so that no
// generic handler swallows it; rt_main catches it around the elaboration and around the run.
struct FatalError {};

enum class Severity : uint8_t { note, warning, error, failure };

// The prefix of every diagnostic: argv[0] as given.
void set_program_name(std::string_view name);
const std::string &program_name();

// True once a diagnostic line could not be written whole (standard output or error closed,
// full, or a pipe without a reader: EBADF, ENOSPC, EPIPE); the program then ends with status 1.
// The lines themselves never throw on such a failure.
bool diagnostics_output_failed();

// Called first at start-up: a standard output or standard error that is closed gets
// /dev/null opened read-only in its place, so that no file opened later takes its descriptor
// (and the diagnostics with it) and every write to it still fails with EBADF.
void hold_closed_standard_streams();

// The time, in units of the time resolution, in the largest of fs, ps, ns, us, ms in which it is
// whole: "41666500ps", "1ms", "0ms".
std::string format_time(rt_time t);

// "<program>:error: <message>", then throws FatalError.
[[noreturn]] void fatal(std::string_view message);
// "<program>:error: <message>" without throwing (e.g. "simulation failed").
void error(std::string_view message);
void info(std::string_view message);
void warning(std::string_view message);
// A line of its own, without prefix (continuation of the previous error: "in process ...").
void continuation(std::string_view line);
// A line on standard error (e.g. "for signal: <path>").
void error_stream_line(std::string_view line);

// "<file>:<line>:<column>:@<time>:(<kind> <severity>): <message>", kind "assertion" or "report".
void report(std::string_view file, int line, int column, rt_time now, bool assertion,
            Severity severity, std::string_view message);

// The runtime's own fatal errors, texts kept here.
[[noreturn]] void fatal_inconsistent_flags();                 // flag string check
[[noreturn]] void fatal_unhandled_time_resolution();
[[noreturn]] void fatal_unknown_generic(std::string_view name);
[[noreturn]] void fatal_several_sources(std::string_view signal_path);  // "for signal: " first
[[noreturn]] void fatal_negative_timeout(std::string_view file, int32_t line);
[[noreturn]] void fatal_wait_in_sensitized_process();
[[noreturn]] void fatal_non_empty_stack2();
[[noreturn]] void fatal_program_error(std::string_view file, int32_t line, uint32_t code);
[[noreturn]] void fatal_bound_check(std::string_view file, int32_t line, std::string_view process_path);
// Command-line errors: "unknown run option '<arg>', try --help"; "bad value for <option>:
// '<value>' (<expected>)"; "option '<option>' is not provided by this program".
[[noreturn]] void fatal_unknown_run_option(std::string_view arg);
[[noreturn]] void fatal_bad_option_value(std::string_view option, std::string_view value,
                                         std::string_view expected);
[[noreturn]] void fatal_option_not_provided(std::string_view option);
// Two output options name one file: "'<path>' is given to both <first> and <second>: ...".
[[noreturn]] void fatal_same_output_file(const std::string &path, std::string_view first,
                                         std::string_view second);
// An interrupted run: "simulation interrupted by SIGINT @<time>" (or SIGTERM, SIGHUP). When
// standard output is a pipe or terminal that takes nothing for a second, the line is dropped
// (and remembered as a failed line) rather than waited for.
void info_interrupted(rt_time now, int signo);

// ---- Waveform and option files ----
// "cannot <action> '<path>': <reason>", the reason from errno or given as text.
enum class FileAction : uint8_t {
    open_wave,        // "open waveform file"
    write_wave,       // "write waveform file"
    close_wave,       // "close waveform file"
    replace_wave,     // "replace waveform file": the rename of the finished file onto its name
    create_wave_opt,  // "create wave option file"
    read_wave_opt,    // "read wave option file"
    write_wave_opt,   // "write wave option file"
};
[[noreturn]] void fatal_file_error(FileAction action, const std::string &path, int error_number);
[[noreturn]] void fatal_file_problem(FileAction action, const std::string &path,
                                     std::string_view reason);
// "cannot open waveform file '<path>': not a regular file" (the FST library needs one).
[[noreturn]] void fatal_not_regular_file(const std::string &path);
[[noreturn]] void fatal_wave_opt_exists(const std::string &path);
[[noreturn]] void fatal_wave_opt_too_large(const std::string &path);
// "<file>:<line>: malformed path '<text>': <why>" and "<file>:<line>: no signal matches '<text>'".
enum class MalformedPath : uint8_t { no_leading_slash, blank, empty_name, no_signal };
[[noreturn]] void fatal_wave_opt_malformed(const std::string &path, std::size_t line,
                                           std::string_view text, MalformedPath why);
[[noreturn]] void fatal_wave_opt_no_match(const std::string &path, std::size_t line,
                                          std::string_view text);
// The FST writer's failure lines, on standard error: "cannot write waveform file '<path>': ...".
enum class FstProblem : uint8_t {
    enum_table_refused,  // the library refused an enumeration table
    variable_refused,    // the library refused the variable named by detail
    seek_failed,         // the library's seek failed without an errno
    incomplete,          // the closed file does not hold whole blocks up to its end
    mapped_file_fault,   // SIGBUS or SIGSEGV in the library: a memory-mapped temporary file
};
[[noreturn]] void fatal_fst_error(FileAction action, const std::string &path, int error_number);
[[noreturn]] void fatal_fst_problem(const std::string &path, FstProblem problem,
                                    std::string_view detail = {});

// The kernel's contracts with the model and the standard packages: a call that breaks one is
// a fatal internal error, "internal error: <what was refused>".
[[noreturn]] void fatal_timed_wait_while_waiting(std::string_view process_path,
                                                 std::string_view file, int32_t line);
[[noreturn]] void fatal_sensitivity_of_waiting_process(std::string_view process_path);
[[noreturn]] void fatal_sensitivity_without_process();
[[noreturn]] void fatal_package_beyond_slots(std::string_view package, uint32_t slot_count);
// "signal" or "process" created after end_elaboration(), when the queues are sized.
[[noreturn]] void fatal_created_after_elaboration(std::string_view what);
[[noreturn]] void fatal_stack2_overflow();
// The assertion warnings of numeric_std, as report lines of its own source position.
enum class NumericStdWarning : uint8_t { equal_null_argument, equal_metavalue, vector_truncated };
void report_numeric_std_warning(NumericStdWarning warning, rt_time now);

// Closing lines of the two recovery points.
void error_during_elaboration();
void simulation_failed();
// Ends of a run.
void info_stopped_by_stop_time(rt_time now);
void info_stopped_by_stop_delta(rt_time now, uint32_t limit);

}  // namespace rt
