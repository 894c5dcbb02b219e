// Reads the parts of a VCD file that the tests check, and compares values by their meaning.
#include "vcd_reader.h"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace test_support {

namespace {

// Parses VCD text word by word, first the declarations and then the value changes, and answers
// questions about the result. Changes are kept per identifier code, because several paths may
// share one; Vcd::of leads from a path through its code to them, and value_at and times_of build
// on it. effective_changes makes a list that no longer depends on codes, on steps within one time
// or on repeated values, so that two dumps can be compared.
std::string join(const std::vector<std::string> &stack, const std::string &name) {
    std::string path;
    for (const auto &s : stack)
        path += s + ".";
    return path + name;
}

// Reads words up to and including "$end"; returns them joined by one space, "$end" left out.
std::string until_end(std::istream &in) {
    std::string text, word;
    while (in >> word && word != "$end")
        text += (text.empty() ? "" : " ") + word;
    return text;
}

}  // namespace

Vcd parse_vcd(const std::string &text) {
    Vcd vcd;
    std::istringstream in(text);
    std::string word;
    std::vector<std::string> stack;
    // Changes ahead of the first # line get time -1, which times_of leaves out.
    int64_t now = -1;
    bool definitions = true;
    while (in >> word) {
        if (definitions) {
            if (word == "$timescale") {
                vcd.timescale = until_end(in);
            } else if (word == "$scope") {
                std::string kind, name, end;
                in >> kind >> name >> end;
                stack.push_back(name);
                // The new scope is already on the stack and join appends the name itself, so the
                // last entry is left out: "c" inside a and b gives "a.b.c".
                vcd.scopes.push_back(join({stack.begin(), stack.end() - 1}, name));
            } else if (word == "$upscope") {
                std::string end;
                in >> end;
                if (!stack.empty())
                    stack.pop_back();
            } else if (word == "$var") {
                VcdVariable v;
                std::string name;
                in >> v.type >> v.width >> v.code >> name;
                // A range may follow the name as a word of its own or stand against it.
                const std::size_t bracket = name.find('[');
                // "count[27:0]" splits into the name "count" and the range "[27:0]".
                if (bracket != std::string::npos) {
                    v.range = name.substr(bracket);
                    name.resize(bracket);
                }
                std::istringstream rest(until_end(in));
                // Joined without spaces, so "[27 : 0]" and "[27:0]" give the same range.
                for (std::string part; rest >> part;)
                    v.range += part;
                const std::string path = join(stack, name);
                vcd.variables[path] = v;
                vcd.paths_by_code[v.code].push_back(path);
            } else if (word == "$enddefinitions") {
                in >> word;
                definitions = false;
            } else if (word[0] == '$') {
                until_end(in);
            }
            continue;
        }
        // A comment is skipped whole, or its words would be read as value changes.
        if (word == "$comment") {
            until_end(in);
        } else if (word[0] == '$') {
            // Only the keyword is dropped: the values between $dumpvars and $end are read as
            // ordinary changes at the current time.
            continue;  // $dumpvars, $end and the like
        } else if (word[0] == '#') {
            now = std::stoll(word.substr(1));
            vcd.times.push_back(now);
            vcd.last_time = now;
        } else if (std::string("bBsSrR").find(word[0]) != std::string::npos) {
            // Here the code is a word of its own: "b101 !" stores "101" under "!", without the
            // leading letter.
            std::string code;
            in >> code;
            vcd.changes[code].push_back({now, word.substr(1)});
        } else {
            // A scalar has its code against it: "1!" stores "1" under "!".
            vcd.changes[word.substr(1)].push_back({now, word.substr(0, 1)});
        }
    }
    return vcd;
}

const std::vector<Change> &Vcd::of(const std::string &path) const {
    // Static, so that the reference returned for a declared variable without changes stays valid.
    static const std::vector<Change> none;
    auto v = variables.find(path);
    if (v == variables.end())
        throw std::runtime_error("no variable " + path);
    auto c = changes.find(v->second.code);
    return c == changes.end() ? none : c->second;
}

// The last change at or before t wins, which relies on times that never decrease; the value is
// empty when there is none yet.
std::string Vcd::value_at(const std::string &path, int64_t t) const {
    std::string value;
    for (const Change &c : of(path)) {
        if (c.time > t)
            break;
        value = c.value;
    }
    return value;
}

// Unsettled changes are searched, so a value that is replaced within the same time still counts,
// and a time can appear twice.
std::vector<int64_t> Vcd::times_of(const std::string &path, const std::string &v) const {
    std::vector<int64_t> found;
    for (const Change &c : of(path))
        if (c.time >= 0 && c.value == v)
            found.push_back(c.time);
    return found;
}

// Keeps the last value of each run of equal times: (5, 0), (5, 1), (7, 0) becomes (5, 1), (7, 0).
std::vector<Change> settled(const std::vector<Change> &changes) {
    std::vector<Change> steps;
    for (const Change &c : changes) {
        if (!steps.empty() && steps.back().time == c.time)
            steps.back().value = c.value;
        else
            steps.push_back(c);
    }
    return steps;
}

// "UZ1L" becomes "xz10"; characters without a case, such as '0' and '1', stay as they are.
std::string four_valued(const std::string &value) {
    std::string four = value;
    for (char &c : four) {
        switch (c) {
        case 'U': case 'u': case 'X': case 'x': case 'W': case 'w': case '-': c = 'x'; break;
        case 'L': case 'l': c = '0'; break;
        case 'H': case 'h': c = '1'; break;
        case 'Z': case 'z': c = 'z'; break;
        default: break;
        }
    }
    return four;
}

std::vector<NamedChange> effective_changes(const Vcd &vcd, bool four_valued_logic) {
    std::vector<NamedChange> result;
    for (const auto &[code, changes] : vcd.changes) {
        const auto paths = vcd.paths_by_code.find(code);
        if (paths == vcd.paths_by_code.end())
            throw std::runtime_error("undeclared code " + code);
        // In a string, letters such as 'H' or 'L' are text and must not be mapped.
        const bool is_string = vcd.variables.at(paths->second.front()).type == "string";
        for (const std::string &path : paths->second) {
            bool first = true;
            std::string previous;
            for (const Change &step : settled(changes)) {
                const std::string value = four_valued_logic && !is_string ? four_valued(step.value) : step.value;
                // Compared after the mapping, so a step from 'X' to 'W' is no change when both
                // read 'x'. The first value is kept whatever it is, even when empty.
                if (!first && value == previous)
                    continue;
                result.push_back({step.time, path, value});
                first = false;
                previous = value;
            }
        }
    }
    std::sort(result.begin(), result.end(), [](const NamedChange &a, const NamedChange &b) {
        return a.time != b.time ? a.time < b.time : a.name < b.name;
    });
    return result;
}

}  // namespace test_support
