// A small VCD reader for the end-to-end tests: the variables by hierarchical path and each one's
// value changes in time order.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace e2e {

struct Change {
    int64_t time;
    std::string value;  // "0", "1", "x", "z" for scalars; the bits for vectors; strings as given
    bool operator==(const Change &) const = default;
};

struct VcdVariable {
    std::string type;       // "reg", "wire", "string", ...
    int width = 0;
    std::string code;       // identifier code
    std::string range;      // "[27:0]" or empty
};

struct Vcd {
    std::string timescale;                           // e.g. "1 fs"
    std::vector<std::string> scopes;                 // "lumivex_tb", "lumivex_tb.lumivex_0", ...
    std::map<std::string, VcdVariable> variables;    // "lumivex_tb.clk" -> ...
    std::map<std::string, std::vector<Change>> changes;  // by code; $dumpvars first (time -1)
    int64_t last_time = 0;                           // the last #time line

    const std::vector<Change> &of(const std::string &path) const;
    // The value that a variable holds at time t (after every change at t).
    std::string value_at(const std::string &path, int64_t t) const;
    // The times at which a variable takes value v (dumpvars excluded).
    std::vector<int64_t> times_of(const std::string &path, const std::string &v) const;
};

Vcd parse_vcd(const std::string &text);

}  // namespace e2e
