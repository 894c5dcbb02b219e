// The tests' one VCD reader: the scopes, the variables by hierarchical path, each one's value
// changes in time order, and the changes of meaning that two files must share; and the nine
// std_logic values as VCD's four spell them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace test_support {

struct Change {
    int64_t time;
    std::string value;  // "0", "1", "x", "z" for scalars; the bits for vectors; strings without their "s"
    bool operator==(const Change &) const = default;
};

struct VcdVariable {
    std::string type;       // "reg", "wire", "string", ...
    int width = 0;
    std::string code;       // identifier code
    std::string range;      // "[27:0]" or empty
};

struct Vcd {
    std::string timescale;                               // e.g. "1 fs"
    std::vector<std::string> scopes;                     // "lumivex_tb", "lumivex_tb.lumivex_0", ...
    std::map<std::string, VcdVariable> variables;        // "lumivex_tb.clk" -> ...
    std::map<std::string, std::vector<std::string>> paths_by_code;  // code -> its paths, as declared
    std::map<std::string, std::vector<Change>> changes;  // by code, in file order; $dumpvars at its #0
    std::vector<int64_t> times;                          // every #time line, in order
    int64_t last_time = 0;                               // the last #time line

    // The changes of a variable; throws std::runtime_error when the file has no such variable.
    const std::vector<Change> &of(const std::string &path) const;
    // The value that a variable holds at time t (after every change at t).
    std::string value_at(const std::string &path, int64_t t) const;
    // The times at which a variable takes value v (changes before the first #time excluded).
    std::vector<int64_t> times_of(const std::string &path, const std::string &v) const;
};

// Changes before the first #time line (none in a well-formed file) are at time -1.
Vcd parse_vcd(const std::string &text);

// The last value of each time step, in time order.
std::vector<Change> settled(const std::vector<Change> &changes);

// Every std_logic character as VCD spells it: 'U', 'X', 'W', '-' read x; 'L' 0; 'H' 1; 'Z' z;
// any other character stays as it is.
std::string four_valued(const std::string &value);

// The changes of meaning: at the end of each time step, each path whose value differs from the
// one it had at the end of the previous step, sorted by time then path. With four_valued_logic
// the values of every variable but strings are made four-valued first (to compare an FST's nine
// values with a VCD).
struct NamedChange {
    int64_t time;
    std::string name;
    std::string value;
    bool operator==(const NamedChange &) const = default;
};
std::vector<NamedChange> effective_changes(const Vcd &vcd, bool four_valued_logic = false);

}  // namespace test_support
