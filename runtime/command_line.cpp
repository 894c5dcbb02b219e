// The runtime's command line: each argument is matched against the options, left to right, and
// its value is checked in full; anything malformed is a fatal error naming the argument.
#include "command_line.h"

#include <cstdint>
#include <limits>
#include <string_view>

#include "diagnostics.h"

namespace rt {

namespace {

struct FlagOption {
    std::string_view name;   // the whole argument, it takes no value
    bool RunOptions::*field; // set to true when given
};

struct FileOption {
    std::string_view name;          // the text before '='
    std::string RunOptions::*field; // receives the file name, which must not be empty
};

constexpr FlagOption flag_options[] = {
    {"--vcd-enums", &RunOptions::vcd_enums},
    {"--no-run", &RunOptions::no_run},
    {"--checks", &RunOptions::checks},
};

constexpr FileOption file_options[] = {
    {"--vcd", &RunOptions::vcd},
    {"--vcdgz", &RunOptions::vcdgz},
    {"--fst", &RunOptions::fst},
    {"--wave", &RunOptions::wave},
    {"--read-wave-opt", &RunOptions::read_wave_opt},
    {"--write-wave-opt", &RunOptions::write_wave_opt},
};

// Options of runtime modules that this program does not carry (plug-in interfaces, timing
// annotation, hierarchy display, property reports); they are refused by name, with or without a
// value, rather than reported as unknown.
constexpr std::string_view refused_options[] = {
    "--vpi",     "--vpi-trace", "--vhpi",      "--vhpi-trace", "--sdf",
    "--sdf-min", "--sdf-typ",   "--sdf-max",   "--disp-tree",  "--psl-report",
};

constexpr std::string_view stop_time_expected =
    "expected a number followed by fs, ps, ns, us, ms or sec";

bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Decimal digits into *result; false when the value exceeds limit.
bool digits_value(std::string_view digits, uint64_t limit, uint64_t *result) {
    uint64_t value = 0;
    for (char c : digits) {
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (digit > limit || value > (limit - digit) / 10)
            return false;
        value = value * 10 + digit;
    }
    *result = value;
    return true;
}

// A stop time: digits, an optional fraction ("2.5sec"), then the unit. The value must be a whole
// number of femtoseconds, the resolution of time, and not beyond the largest time.
rt_time parse_stop_time(std::string_view text) {
    struct Unit {
        std::string_view name; // suffix as written
        uint64_t femtoseconds; // size of one unit
    };
    static constexpr Unit units[] = {
        {"fs", 1},
        {"ps", 1000},
        {"ns", 1000000},
        {"us", 1000000000},
        {"ms", 1000000000000},
        {"sec", 1000000000000000},
    };
    const auto digits_from = [&text](std::size_t start) {
        std::size_t end = start;
        while (end < text.size() && text[end] >= '0' && text[end] <= '9')
            ++end;
        return end;
    };
    const std::size_t integer_end = digits_from(0);
    std::string_view digits = text.substr(0, integer_end);
    std::string_view fraction;
    std::size_t suffix_start = integer_end;
    bool has_point = false;
    if (integer_end < text.size() && text[integer_end] == '.') {
        has_point = true;
        suffix_start = digits_from(integer_end + 1);
        fraction = text.substr(integer_end + 1, suffix_start - integer_end - 1);
    }
    const std::string_view suffix = text.substr(suffix_start);
    const Unit *unit = nullptr;
    for (const Unit &candidate : units)
        if (candidate.name == suffix)
            unit = &candidate;
    if (digits.empty() || (has_point && fraction.empty()) || unit == nullptr)
        fatal_bad_option_value("--stop-time", text, stop_time_expected);

    // Trailing zeros of the fraction change nothing; the other digits must land on whole
    // femtoseconds, so there may be at most as many as the unit has powers of ten.
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    uint64_t scale = 1;  // 10 to the number of fraction digits, at most the unit
    for (std::size_t k = 0; k < fraction.size(); ++k) {
        if (scale == unit->femtoseconds)
            fatal_bad_option_value("--stop-time", text, "finer than the resolution of 1 fs");
        scale *= 10;
    }
    uint64_t fraction_value = 0;  // below scale, so below 10^15: no overflow
    digits_value(fraction, UINT64_MAX, &fraction_value);
    const uint64_t fraction_fs = fraction_value * (unit->femtoseconds / scale);

    const uint64_t high = static_cast<uint64_t>(RT_TIME_HIGH);
    uint64_t count = 0;
    if (!digits_value(digits, high / unit->femtoseconds, &count) ||
        count * unit->femtoseconds > high - fraction_fs)
        fatal_bad_option_value("--stop-time", text,
                               "larger than the largest time, " + format_time(RT_TIME_HIGH));
    return static_cast<rt_time>(count * unit->femtoseconds + fraction_fs);
}

uint32_t parse_stop_delta(std::string_view text) {
    constexpr uint64_t limit = std::numeric_limits<uint32_t>::max();
    uint64_t value = 0;
    if (!all_digits(text) || !digits_value(text, limit, &value) || value == 0)
        fatal_bad_option_value("--stop-delta", text,
                               "expected a positive integer up to " + std::to_string(limit));
    return static_cast<uint32_t>(value);
}

Activity parse_activity(std::string_view text) {
    if (text == "none")
        return Activity::none;
    if (text == "min")
        return Activity::min;
    if (text == "all")
        return Activity::all;
    fatal_bad_option_value("--activity", text, "expected none, min or all");
}

IeeeAsserts parse_ieee_asserts(std::string_view text) {
    if (text == "enable")
        return IeeeAsserts::enable;
    if (text == "disable")
        return IeeeAsserts::disable;
    if (text == "disable-at-0")
        return IeeeAsserts::disable_at_0;
    fatal_bad_option_value("--ieee-asserts", text, "expected enable, disable or disable-at-0");
}

GenericOverride parse_generic(std::string_view after_g) {
    const std::size_t equals = after_g.find('=');
    if (equals == std::string_view::npos || equals == 0)
        fatal_bad_option_value("-g", after_g, "expected -gNAME=VALUE");
    return GenericOverride{std::string(after_g.substr(0, equals)),
                           std::string(after_g.substr(equals + 1))};
}

// One argument that is neither "--" nor a "+" argument.
void decode_argument(std::string_view arg, RunOptions &options) {
    if (arg.size() >= 2 && arg[0] == '-' && arg[1] == 'g') {
        options.generics.push_back(parse_generic(arg.substr(2)));
        return;
    }
    if (arg == "--help" || arg == "-h") {
        options.help = true;
        return;
    }
    for (const FlagOption &flag : flag_options) {
        if (arg == flag.name) {
            options.*flag.field = true;
            return;
        }
    }

    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    for (std::string_view refused : refused_options)
        if (name == refused)
            fatal_option_not_provided(name);
    if (equals == std::string_view::npos)
        fatal_unknown_run_option(arg);
    const std::string_view value = arg.substr(equals + 1);

    for (const FileOption &file : file_options) {
        if (name == file.name) {
            if (value.empty())
                fatal_bad_option_value(name, value, "expected a file name");
            options.*file.field = std::string(value);
            return;
        }
    }
    if (name == "--stop-time")
        options.stop_time = parse_stop_time(value);
    else if (name == "--stop-delta")
        options.stop_delta = parse_stop_delta(value);
    else if (name == "--activity")
        options.activity = parse_activity(value);
    else if (name == "--ieee-asserts")
        options.ieee_asserts = parse_ieee_asserts(value);
    else
        fatal_unknown_run_option(arg);
}

}  // namespace

RunOptions parse_command_line(int argc, const char *const *argv) {
    RunOptions options;
    for (int i = 1; i < argc && argv[i] != nullptr; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--")
            break;
        if (!arg.empty() && arg[0] == '+')
            continue;
        decode_argument(arg, options);
    }
    return options;
}

std::string help_text() {
    std::string text = "Usage: " + program_name() + " [OPTIONS]\n";
    text +=
        "Options:\n"
        "  --stop-time=TIME         stop at TIME: a number and fs, ps, ns, us, ms or sec (1ms)\n"
        "  --stop-delta=N           stop when a time step would run its Nth delta cycle (5000)\n"
        "  --vcd=FILE               write a VCD waveform to FILE (\"-\": standard output)\n"
        "  --vcdgz=FILE             write a gzip-compressed VCD waveform to FILE\n"
        "  --fst=FILE               write an FST waveform to FILE\n"
        "  --vcd-enums              also record enumeration signals (state signals) in VCD\n"
        "  --read-wave-opt=FILE     record only the signals that FILE selects\n"
        "  --write-wave-opt=FILE    list the recorded signals in FILE (never overwritten)\n"
        "  --activity=LEVEL         none, min (default) or all: signals that track activity\n"
        "  --ieee-asserts=MODE      IEEE package assertions: enable, disable, disable-at-0\n"
        "  --checks                 run extra consistency checks of the runtime\n"
        "  --no-run                 elaborate the design without simulating it\n"
        "  -gNAME=VALUE             override the top-level generic NAME\n"
        "  -h, --help               print this help and exit\n";
    return text;
}

}  // namespace rt
