// Reads the parts of a VCD file that the end-to-end tests check.
#include "vcd_reader.h"

#include <sstream>
#include <stdexcept>

namespace e2e {

namespace {

// Every enclosing scope is followed by a dot: scopes a and b with name c give "a.b.c", and an
// empty stack gives the bare name.
std::string join(const std::vector<std::string> &stack, const std::string &name) {
    std::string path;
    for (const auto &s : stack)
        path += s + ".";
    return path + name;
}

}  // namespace

// Works on words separated by white space, so line breaks carry no meaning. The first phase reads
// declarations up to $enddefinitions, the second the value changes.
Vcd parse_vcd(const std::string &text) {
    Vcd vcd;
    std::istringstream in(text);
    std::string word;
    std::vector<std::string> stack;
    // Values dumped before the first time line keep the time -1, which lets times_of tell them
    // from real changes.
    int64_t now = -1;
    bool definitions = true;
    while (in >> word) {
        if (definitions) {
            if (word == "$timescale") {
                std::string part, ts;
                // Joins the words with single spaces, so a timescale split over several lines
                // still reads "1 fs".
                while (in >> part && part != "$end")
                    ts += (ts.empty() ? "" : " ") + part;
                vcd.timescale = ts;
            } else if (word == "$scope") {
                std::string kind, name, end;
                in >> kind >> name >> end;
                stack.push_back(name);
                // The new scope is already on the stack, so the prefix leaves out the last element
                // to avoid naming it twice.
                vcd.scopes.push_back(join({stack.begin(), stack.end() - 1}, name));
            } else if (word == "$upscope") {
                std::string end;
                in >> end;
                if (!stack.empty())
                    stack.pop_back();
            } else if (word == "$var") {
                VcdVariable v;
                std::string name, part;
                in >> v.type >> v.width >> v.code >> name;
                // Whatever stands between the name and $end is taken as the range, and it stays
                // empty for a scalar.
                while (in >> part && part != "$end")
                    v.range += part;
                // Changes are stored by code, not by path, so variables that share a code share
                // one history.
                vcd.variables[join(stack, name)] = v;
            } else if (word == "$enddefinitions") {
                in >> word;
                definitions = false;
            } else if (word[0] == '$') {
                // Tests the current word before reading on, and also stops at the end of the text
                // if $end never comes.
                while (word != "$end" && in >> word) {
                }
            }
            continue;
        }
        if (word == "$dumpvars" || word == "$end")
            continue;
        if (word[0] == '#') {
            now = std::stoll(word.substr(1));
            // Updated even when no change follows, so a closing time line counts.
            vcd.last_time = now;
        } else if (word[0] == 'b' || word[0] == 'B' || word[0] == 's' || word[0] == 'S' ||
                   word[0] == 'r' || word[0] == 'R') {
            // Vectors, reals and strings put a space before the code, as in "b101 !", whereas a
            // scalar such as "1!" is one word with the value in its first character.
            std::string code;
            in >> code;
            vcd.changes[code].push_back({now, word.substr(1)});
        } else {
            vcd.changes[word.substr(1)].push_back({now, word.substr(0, 1)});
        }
    }
    return vcd;
}

// An unknown path throws, so a misspelt name cannot pass as a signal that never changes. The empty
// list is static so that the returned reference stays valid.
const std::vector<Change> &Vcd::of(const std::string &path) const {
    static const std::vector<Change> none;
    auto v = variables.find(path);
    if (v == variables.end())
        throw std::runtime_error("no variable " + path);
    auto c = changes.find(v->second.code);
    return c == changes.end() ? none : c->second;
}

// Relies on changes being in time order. The last change at or before t wins, and a time before
// the first change gives an empty string.
std::string Vcd::value_at(const std::string &path, int64_t t) const {
    std::string value;
    for (const Change &c : of(path)) {
        if (c.time > t)
            break;
        value = c.value;
    }
    return value;
}

std::vector<int64_t> Vcd::times_of(const std::string &path, const std::string &v) const {
    std::vector<int64_t> times;
    for (const Change &c : of(path))
        if (c.time >= 0 && c.value == v)
            times.push_back(c.time);
    return times;
}

}  // namespace e2e
