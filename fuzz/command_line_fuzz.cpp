// Fuzz target of the command-line decoder: the input is a list of arguments separated by NUL
// bytes. Besides the sanitizers, it checks time and count values against plain 128-bit
// arithmetic, and that a whole command line fails exactly when one of its arguments does.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command_line.h"
#include "diagnostics.h"

namespace {

// The checking code below stays out of the coverage feedback: libFuzzer is to explore the
// decoder's branches, not the ones of the model it is compared with.
#define UNTRACED __attribute__((no_sanitize("coverage")))

[[noreturn]] void finding(const char *what, std::string_view arg) {
    std::fprintf(stderr, "command_line_fuzz: %s: '%.*s'\n", what, static_cast<int>(arg.size()),
                 arg.data());
    std::abort();
}

// The decoded options, or nothing when the decoder reported a fatal error.
std::optional<rt::RunOptions> decode(const std::vector<std::string> &args) {
    std::vector<const char *> argv{"lumivex_tb"};
    for (const std::string &arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    try {
        return rt::parse_command_line(static_cast<int>(argv.size() - 1), argv.data());
    } catch (const rt::FatalError &) {
        return std::nullopt;
    }
}

// Decimal digits as an exact number, saturated far above every limit checked here.
UNTRACED unsigned __int128 saturated_value(std::string_view digits) {
    const unsigned __int128 cap = static_cast<unsigned __int128>(1) << 100;
    unsigned __int128 value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > cap)
            value = cap;
    }
    return value;
}

UNTRACED bool all_digits(std::string_view text) {
    if (text.empty())
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The femtoseconds that a --stop-time value stands for, or nothing when it is malformed or
// beyond the largest time.
UNTRACED std::optional<rt_time> expected_stop_time(std::string_view value) {
    struct Unit {
        std::string_view name;          // suffix
        unsigned __int128 femtoseconds; // one unit
    };
    static constexpr Unit units[] = {
        {"fs", 1},           {"ps", 1000},           {"ns", 1000000},
        {"us", 1000000000},  {"ms", 1000000000000},  {"sec", 1000000000000000},
    };
    for (const Unit &unit : units) {
        if (value.size() <= unit.name.size() || !value.ends_with(unit.name))
            continue;
        const std::string_view number = value.substr(0, value.size() - unit.name.size());
        // An integer part and an optional fraction, each of one digit or more.
        const std::size_t point = number.find('.');
        const std::string_view digits = number.substr(0, point);
        std::string_view fraction =
            point == std::string_view::npos ? std::string_view() : number.substr(point + 1);
        if (!all_digits(digits) || (point != std::string_view::npos && !all_digits(fraction)))
            return std::nullopt;
        while (!fraction.empty() && fraction.back() == '0')
            fraction.remove_suffix(1);
        unsigned __int128 scale = 1;
        for (std::size_t k = 0; k < fraction.size() && scale <= unit.femtoseconds; ++k)
            scale *= 10;
        if (scale > unit.femtoseconds)
            return std::nullopt;  // finer than a femtosecond
        const unsigned __int128 femtoseconds =
            saturated_value(digits) * unit.femtoseconds +
            (fraction.empty() ? 0 : saturated_value(fraction) * unit.femtoseconds / scale);
        if (femtoseconds > static_cast<unsigned __int128>(RT_TIME_HIGH))
            return std::nullopt;
        return static_cast<rt_time>(femtoseconds);
    }
    return std::nullopt;
}

UNTRACED std::optional<uint32_t> expected_stop_delta(std::string_view value) {
    if (!all_digits(value))
        return std::nullopt;
    const unsigned __int128 count = saturated_value(value);
    if (count == 0 || count > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(count);
}

// Checks what one argument alone decodes to, where the result is known independently.
UNTRACED void check_single(const std::string &arg,
                           const std::optional<rt::RunOptions> &got) {
    const std::string_view text = arg;
    const std::size_t equals = text.find('=');
    const std::string_view name = text.substr(0, equals);
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : text.substr(equals + 1);
    if (equals != std::string_view::npos && name == "--stop-time") {
        const std::optional<rt_time> want = expected_stop_time(value);
        if (want.has_value() != got.has_value())
            finding(want ? "valid stop time refused" : "invalid stop time accepted", text);
        if (want && got->stop_time != want)
            finding("stop time decoded to another value", text);
    } else if (equals != std::string_view::npos && name == "--stop-delta") {
        const std::optional<uint32_t> want = expected_stop_delta(value);
        if (want.has_value() != got.has_value())
            finding(want ? "valid stop delta refused" : "invalid stop delta accepted", text);
        if (want && got->stop_delta != *want)
            finding("stop delta decoded to another value", text);
    } else if (equals != std::string_view::npos && !name.starts_with("-g")) {
        struct FileOption {
            std::string_view name;             // before '='
            std::string rt::RunOptions::*field; // receives the value
        };
        static constexpr FileOption file_options[] = {
            {"--vcd", &rt::RunOptions::vcd},
            {"--vcdgz", &rt::RunOptions::vcdgz},
            {"--fst", &rt::RunOptions::fst},
            {"--wave", &rt::RunOptions::wave},
            {"--read-wave-opt", &rt::RunOptions::read_wave_opt},
            {"--write-wave-opt", &rt::RunOptions::write_wave_opt},
        };
        for (const FileOption &option : file_options) {
            if (name != option.name)
                continue;
            if (got.has_value() == value.empty())
                finding(value.empty() ? "empty file name accepted" : "file name refused", text);
            if (got && (*got).*option.field != value)
                finding("file name changed", text);
        }
    }
    if (got && text.starts_with("-g")) {
        if (got->generics.size() != 1)
            finding("generic not recorded once", text);
        const rt::GenericOverride &generic = got->generics.front();
        if ("-g" + generic.name + "=" + generic.value != text)
            finding("generic split wrongly", text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    rt::set_program_name("lumivex_tb");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    std::vector<std::string> args;
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    for (std::size_t start = 0; start <= input.size();) {
        std::size_t end = input.find('\0', start);
        if (end == std::string_view::npos)
            end = input.size();
        args.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }

    const std::optional<rt::RunOptions> whole = decode(args);

    // Each argument is decoded on its own merits: the line fails if and only if one of the
    // arguments before "--" fails alone, and the last --stop-time and --stop-delta win.
    bool any_failed = false;
    std::optional<rt_time> last_stop_time;
    uint32_t last_stop_delta = rt::RunOptions{}.stop_delta;
    std::size_t generic_count = 0;
    for (const std::string &arg : args) {
        if (arg == "--")
            break;
        if (!arg.empty() && arg[0] == '+')
            continue;
        const std::optional<rt::RunOptions> single = decode({arg});
        check_single(arg, single);
        if (!single) {
            any_failed = true;
            continue;
        }
        if (arg.starts_with("--stop-time="))
            last_stop_time = single->stop_time;
        if (arg.starts_with("--stop-delta="))
            last_stop_delta = single->stop_delta;
        generic_count += single->generics.size();
    }
    if (whole.has_value() == any_failed)
        finding(any_failed ? "line accepted with a bad argument" : "line refused, arguments good",
                input);
    if (whole && (whole->stop_time != last_stop_time || whole->stop_delta != last_stop_delta ||
                  whole->generics.size() != generic_count))
        finding("line decoded differently from its arguments", input);
    if (whole && whole->stop_time && *whole->stop_time < 0)
        finding("negative stop time", input);
    return 0;
}
