// Compares waveforms read back by different readers, and reads the enumeration tables that
// fst2vcd prints as attributes.
#include "wave_compare.h"

#include <set>
#include <sstream>
#include <vector>

namespace e2e {

using namespace test_support;

namespace {

// Splits at any run of whitespace and knows nothing of quotes: an empty pair of quotes stays one
// word, and a blank line gives no words.
std::vector<std::string> words_of(const std::string &line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    std::string word;
    while (in >> word)
        words.push_back(word);
    return words;
}

// An index past the end is allowed, for when one list of changes is shorter than the other.
std::string describe(const std::vector<Change> &steps, std::size_t i) {
    if (i >= steps.size())
        return "nothing";
    return "'" + steps[i].value + "' @" + std::to_string(steps[i].time);
}

}  // namespace

// Definitions are collected by handle and copied to a variable's identifier code when its $var
// line arrives, so a definition has to come before the variable that uses it.
EnumTables parse_enum_tables(const std::string &fst2vcd_text) {
    // "$attrbegin misc 07 <name> <n> <n literals> <n bit strings> <handle> $end" defines a table;
    // "$attrbegin misc 07 \"\" <handle> $end" binds it to the $var that follows.
    std::map<std::string, std::map<std::string, std::string>> by_handle;
    // The handle waiting for its $var, or empty. It is cleared after one use, so later variables
    // without a binding get no table.
    std::string pending;
    EnumTables tables;
    std::istringstream in(fst2vcd_text);
    std::string line;
    while (std::getline(in, line)) {
        const std::vector<std::string> w = words_of(line);
        if (w.size() >= 6 && w[0] == "$attrbegin" && w[1] == "misc" && w[2] == "07") {
            if (w[3] == "\"\"") {
                pending = w[4];
                continue;
            }
            const std::size_t n = std::stoul(w[4]);
            // Checked before indexing, so a line shorter than its count claims is skipped. With n
            // = 2 the literals are words 5 and 6, their bit strings 7 and 8, and the handle is 9;
            // with $end that makes 11 words.
            if (w.size() < 5 + 2 * n + 2)
                continue;
            std::map<std::string, std::string> &table = by_handle[w[5 + 2 * n]];
            for (std::size_t i = 0; i < n; ++i)
                table[w[5 + n + i]] = w[5 + i];
        } else if (w.size() >= 4 && w[0] == "$var" && !pending.empty()) {
            tables[w[3]] = by_handle[pending];
            pending.clear();
        }
    }
    return tables;
}

// Works in stages: the names in both directions, then the values path by path, then the last time.
// Paths go in sorted order, so the difference reported is not necessarily the earliest in time.
std::string first_difference(const Vcd &expected, const Vcd &actual, const EnumTables &tables) {
    std::set<std::string> expected_paths, actual_paths;
    for (const auto &[path, variable] : expected.variables)
        expected_paths.insert(path);
    for (const auto &[path, variable] : actual.variables)
        actual_paths.insert(path);
    for (const std::string &path : expected_paths)
        if (actual_paths.count(path) == 0)
            return "variable " + path + " is missing";
    for (const std::string &path : actual_paths)
        if (expected_paths.count(path) == 0)
            return "variable " + path + " is not expected";

    for (const std::string &path : expected_paths) {
        // A copy, because the values are rewritten below while actual stays unchanged. Both files
        // are known to hold the path by now, so at cannot throw.
        std::vector<Change> changes = actual.of(path);
        const VcdVariable &variable = actual.variables.at(path);
        const auto table = tables.find(variable.code);
        for (Change &c : changes) {
            if (table == tables.end()) {
                if (variable.type != "string")
                    c.value = four_valued(c.value);
                continue;
            }
            const auto name = table->second.find(c.value);
            // A code without a literal is reported as such, rather than as an ordinary mismatch of
            // values.
            if (name == table->second.end())
                return path + ": value '" + c.value + "' @" + std::to_string(c.time) + " has no literal";
            c.value = name->second;
        }
        const std::vector<Change> want = settled(expected.of(path)), got = settled(changes);
        // Runs to the end of the longer list, and the bounds are tested before the elements. With
        // three steps wanted and two read, step 2 reports "got nothing".
        for (std::size_t i = 0; i < want.size() || i < got.size(); ++i) {
            if (i >= want.size() || i >= got.size() || !(want[i] == got[i]))
                return path + ": step " + std::to_string(i) + " expected " + describe(want, i) + ", got " +
                       describe(got, i);
        }
    }
    // Catches a file that ends early after its last value change, where all the steps above still
    // agree.
    if (expected.last_time != actual.last_time)
        return "last time " + std::to_string(actual.last_time) + ", expected " +
               std::to_string(expected.last_time);
    return {};
}

}  // namespace e2e
