// Fuzz target of the wave option reader: the input is the file's text, read back through
// select_signals over a small hand-built hierarchy. Besides the sanitizers, it checks the
// selection against a plain glob matcher: what is kept, and which files must be refused.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "hierarchy.h"
#include "wave/wave_opt.h"

namespace {

// The checking code below stays out of the coverage feedback: libFuzzer is to explore the
// reader's branches, not the ones of the model it is compared with.
#define UNTRACED __attribute__((no_sanitize("coverage")))

[[noreturn]] void finding(const char *what, std::string_view detail) {
    std::fprintf(stderr, "wave_opt_fuzz: %s: '%.*s'\n", what, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

rt::HierScope make_scope(rt::ScopeKind kind, const std::string &name, const std::string &parent,
                         const std::string &entity, const std::vector<const char *> &variables) {
    rt::HierScope scope;
    scope.kind = kind;
    scope.name = name;
    scope.path = parent + ":" + name;
    scope.entity_name = entity;
    scope.architecture_name = "arch_" + entity;
    for (const char *variable_name : variables) {
        rt::HierVariable variable;
        variable.name = variable_name;
        variable.path = scope.path + ":" + variable_name;
        scope.variables.push_back(variable);
    }
    return scope;
}

// The chaser's shape: the testbench, the circuit, its counter and state machine. Names share
// prefixes and repeat across scopes, so that wildcards select in several places at once.
rt::HierScope make_fixture() {
    rt::HierScope top = make_scope(rt::ScopeKind::top_architecture, "lumivex_tb", "", "lumivex_tb",
                                   {"clk", "btn1", "btn2", "btn_n", "led1", "led2", "led3"});
    rt::HierScope circuit = make_scope(rt::ScopeKind::instance, "lumivex_0", top.path, "lumivex",
                                       {"clk", "btn_n", "led1", "led2", "led3", "reset", "count"});
    circuit.children.push_back(make_scope(rt::ScopeKind::instance, "compteur_base0", circuit.path,
                                          "compteur_base", {"clk", "count", "count_int"}));
    circuit.children.push_back(make_scope(rt::ScopeKind::instance, "me0", circuit.path, "me",
                                          {"clk", "reset", "etat_present", "etat_futur"}));
    top.children.push_back(circuit);
    return top;
}

UNTRACED char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// '*' matches any run of characters, every other character itself regardless of case: a table
// over prefixes of pattern and name, independent of the reader's own matcher.
UNTRACED bool glob_matches(std::string_view pattern, std::string_view name) {
    // row[j]: the pattern read so far matches name[0, j). The fixture's names are short.
    constexpr std::size_t longest = 63;
    if (name.size() > longest)
        std::abort();
    bool row[longest + 1] = {true};
    for (char p : pattern) {
        if (p == '*') {
            for (std::size_t j = 1; j <= name.size(); ++j)
                row[j] = row[j] || row[j - 1];
        } else {
            for (std::size_t j = name.size(); j > 0; --j)
                row[j] = row[j - 1] && lower(p) == lower(name[j - 1]);
            row[0] = false;
        }
    }
    return row[name.size()];
}

struct Variable {
    std::vector<std::string_view> elements;  // scope names from the top, then its own name
    const rt::HierVariable *variable;        // in the fixture
};

UNTRACED void collect(const rt::HierScope &scope, std::vector<std::string_view> &elements,
                      std::vector<Variable> &out) {
    elements.push_back(scope.name);
    for (const rt::HierVariable &variable : scope.variables) {
        out.push_back(Variable{elements, &variable});
        out.back().elements.push_back(variable.name);
    }
    for (const rt::HierScope &child : scope.children)
        collect(child, elements, out);
    elements.pop_back();
}

// What the reader must keep of the fixture: a line is blank, a comment ('#' first) or a path
// "/top/.../signal"; a malformed path or one that selects nothing makes the file refused.
struct Expected {
    bool refused = false;        // some line is malformed or selects nothing
    std::vector<bool> selected;  // per fixture variable, in walk order
};

UNTRACED Expected expected_selection(std::string_view text,
                                     const std::vector<Variable> &variables) {
    Expected expected;
    expected.selected.assign(variables.size(), false);
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && blank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && blank(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() != '/') {
            expected.refused = true;
            continue;
        }
        std::vector<std::string_view> elements;
        for (std::size_t from = 1;;) {
            const std::size_t slash = line.find('/', from);
            const std::size_t length = slash == std::string_view::npos ? slash : slash - from;
            elements.push_back(line.substr(from, length));
            if (elements.back().empty())
                expected.refused = true;
            if (slash == std::string_view::npos)
                break;
            from = slash + 1;
        }
        bool matched = false;
        for (std::size_t v = 0; v < variables.size(); ++v) {
            const std::vector<std::string_view> &names = variables[v].elements;
            if (names.size() != elements.size())
                continue;
            bool all = true;
            for (std::size_t i = 0; i < names.size() && all; ++i)
                all = glob_matches(elements[i], names[i]);
            if (all) {
                expected.selected[v] = true;
                matched = true;
            }
        }
        if (!matched)
            expected.refused = true;
    }
    return expected;
}

// The kept tree, flattened: every scope and variable with the fields that the reader copies.
UNTRACED void flatten(const rt::HierScope &scope, std::string &out) {
    out += "scope " + scope.path + " " + scope.entity_name + " " + scope.architecture_name + " " +
           std::to_string(static_cast<int>(scope.kind)) + "\n";
    for (const rt::HierVariable &variable : scope.variables)
        out += "variable " + variable.path + "\n";
    for (const rt::HierScope &child : scope.children)
        flatten(child, out);
}

// The fixture with only the selected variables and the scopes that keep some (the top always).
UNTRACED bool expected_tree(const rt::HierScope &scope, const std::vector<Variable> &variables,
                            const std::vector<bool> &selected, std::size_t &next, bool is_top,
                            std::string &out) {
    std::string text = "scope " + scope.path + " " + scope.entity_name + " " +
                       scope.architecture_name + " " +
                       std::to_string(static_cast<int>(scope.kind)) + "\n";
    bool kept = is_top;
    for (const rt::HierVariable &variable : scope.variables) {
        if (variables[next].variable != &variable)
            std::abort();  // the walk orders of collect and of this function differ
        if (selected[next++]) {
            text += "variable " + variable.path + "\n";
            kept = true;
        }
    }
    std::string children;
    for (const rt::HierScope &child : scope.children)
        kept = expected_tree(child, variables, selected, next, false, children) || kept;
    if (kept)
        out += text + children;
    return kept;
}

struct Fixture {
    rt::HierScope top = make_fixture();
    std::vector<Variable> variables;  // every variable of top, in walk order
    int fd = -1;                      // the temporary file that receives each input
    std::string path;                 // a name of it for the reader: /proc/self/fd/<fd>

    // The file is unlinked at once and reached through /proc, so that no run, however it
    // ends, leaves it behind.
    Fixture() {
        std::vector<std::string_view> elements;
        collect(top, elements, variables);
        const char *tmp = std::getenv("TMPDIR");
        std::string name =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/wave_opt_fuzz_XXXXXX";
        fd = ::mkstemp(name.data());
        if (fd < 0) {
            std::perror("wave_opt_fuzz: mkstemp");
            std::abort();
        }
        ::unlink(name.c_str());
        path = "/proc/self/fd/" + std::to_string(fd);
    }
};

Fixture *fixture = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    rt::set_program_name("lumivex_tb");
    static Fixture instance;
    fixture = &instance;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, std::size_t size) {
    if (::ftruncate(fixture->fd, 0) != 0 ||
        ::pwrite(fixture->fd, data, size, 0) != static_cast<ssize_t>(size)) {
        std::perror("wave_opt_fuzz: writing the input file");
        std::abort();
    }
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const Expected expected = expected_selection(text, fixture->variables);

    bool refused = false;
    rt::HierScope selected;
    try {
        selected = rt::select_signals(fixture->top, fixture->path);
    } catch (const rt::FatalError &) {
        refused = true;
    }
    if (refused != expected.refused)
        finding(refused ? "good file refused" : "bad file accepted", text);
    if (refused)
        return 0;

    std::string want;
    std::size_t next = 0;
    expected_tree(fixture->top, fixture->variables, expected.selected, next, true, want);
    std::string got;
    flatten(selected, got);
    if (got != want)
        finding("selection differs from the glob matcher's", text);
    return 0;
}
