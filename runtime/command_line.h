// The runtime's command line: decoded left to right into RunOptions before the elaboration.
// Errors are fatal (see diagnostics.h); nothing is defaulted silently.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "abi/rt_abi.h"

namespace rt {

enum class Activity : uint8_t { none, min, all };
enum class IeeeAsserts : uint8_t { enable, disable, disable_at_0 };

struct GenericOverride {
    std::string name;   // as written after -g
    std::string value;  // after the first '='
};

struct RunOptions {
    bool help = false;                        // --help: print help_text() and exit 0
    std::optional<rt_time> stop_time;         // --stop-time=NUMBER UNIT
    uint32_t stop_delta = 5000;               // --stop-delta=N
    std::string vcd;                          // --vcd=FILE ("-" is standard output)
    std::string vcdgz;                        // --vcdgz=FILE
    std::string fst;                          // --fst=FILE
    std::string wave;                         // --wave=FILE (not provided by this program)
    std::string read_wave_opt;                // --read-wave-opt=FILE
    std::string write_wave_opt;               // --write-wave-opt=FILE
    bool vcd_enums = false;                   // --vcd-enums
    bool no_run = false;                      // --no-run
    bool checks = false;                      // --checks
    Activity activity = Activity::min;        // --activity=none|min|all
    IeeeAsserts ieee_asserts = IeeeAsserts::enable;  // --ieee-asserts=enable|disable|disable-at-0
    std::vector<GenericOverride> generics;    // -gNAME=VALUE, in order
};

// Decodes argv[1..argc-1]. "--" ends the decoding, "+..." is skipped, anything unknown is the
// fatal error "unknown run option '<arg>', try --help". Throws FatalError after printing.
RunOptions parse_command_line(int argc, const char *const *argv);

// The text that --help prints.
std::string help_text();

}  // namespace rt
