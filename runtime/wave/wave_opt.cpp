// Writes and reads wave option files: the list of recorded signals by hierarchical path, and the
// selection of signals that such a list (with '*' wildcards) makes from the design hierarchy.
#include "wave/wave_opt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "diagnostics.h"
#include "interrupts.h"

namespace rt {

namespace {

constexpr std::string_view file_header =
    "# Signals to record in the waveform files, one a line.\n"
    "# A path names the top scope, the instances and the signal, each after a '/':\n"
    "#   /lumivex_tb/lumivex_0/count_int\n"
    "# Within a name '*' matches any run of characters (/lumivex_tb/led* selects led1, led2\n"
    "# and led3); names compare without regard to case. A line that starts with '#' is a\n"
    "# comment. Give this file to --read-wave-opt= to record only the signals it lists.\n";

void list_variables(const HierScope &scope, const std::string &prefix, std::string &text) {
    const std::string scope_path = prefix + "/" + scope.name;
    for (const HierVariable &variable : scope.variables)
        text += scope_path + "/" + variable.name + "\n";
    for (const HierScope &child : scope.children)
        list_variables(child, scope_path, text);
}

// Writes all of text; returns 0 or the errno of the failure.
int write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t written = ::write(fd, text.data(), text.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        text.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// An interrupt ends a blocked open or read (a FIFO without a writer) and with it the set-up.
[[noreturn]] void fail_reading(const std::string &path, int error_number) {
    if (error_number == EINTR && interrupt_requested())
        throw Interrupted{};
    fatal_file_error(FileAction::read_wave_opt, path, error_number);
}

// A selection file lists a few hundred paths at most; a larger input (a device such as
// /dev/zero, a wrong file) is refused rather than read without end.
constexpr std::size_t largest_wave_opt_file = std::size_t{16} << 20;

std::string read_file(const std::string &path) {
    int fd;
    do
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR && !interrupt_requested());
    if (fd < 0)
        fail_reading(path, errno);
    std::string text;
    char block[16384];
    for (;;) {
        const ssize_t got = ::read(fd, block, sizeof block);
        if (got < 0) {
            if (errno == EINTR && !interrupt_requested())
                continue;
            const int saved_errno = errno;
            ::close(fd);
            fail_reading(path, saved_errno);
        }
        if (got == 0)
            break;
        text.append(block, static_cast<std::size_t>(got));
        if (text.size() > largest_wave_opt_file) {
            ::close(fd);
            fatal_wave_opt_too_large(path);
        }
    }
    ::close(fd);
    return text;
}

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Glob match of one path element: '*' matches any run of characters, all else one character
// regardless of case. Greedy with one backtrack point, which is exact for '*' alone.
bool element_matches(std::string_view pattern, std::string_view name) {
    std::size_t p = 0, n = 0;
    std::size_t star = std::string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() && lower(pattern[p]) == lower(name[n])) {
            ++p;
            ++n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

// Which variables are selected, in the shape of the hierarchy.
struct Selection {
    std::vector<bool> variables;            // per variable of the scope
    std::vector<Selection> children;        // per child scope

    explicit Selection(const HierScope &scope) : variables(scope.variables.size(), false) {
        children.reserve(scope.children.size());
        for (const HierScope &child : scope.children)
            children.emplace_back(child);
    }
};

// Marks what elements[depth..] selects below scope (elements[depth] names one of its variables
// or child scopes); returns whether anything matched.
bool select(const HierScope &scope, Selection &selection, const std::vector<std::string_view> &elements,
            std::size_t depth) {
    bool matched = false;
    if (depth + 1 == elements.size()) {
        for (std::size_t i = 0; i < scope.variables.size(); ++i) {
            if (element_matches(elements[depth], scope.variables[i].name)) {
                selection.variables[i] = true;
                matched = true;
            }
        }
        return matched;
    }
    for (std::size_t i = 0; i < scope.children.size(); ++i) {
        if (element_matches(elements[depth], scope.children[i].name))
            matched = select(scope.children[i], selection.children[i], elements, depth + 1) || matched;
    }
    return matched;
}

// Copies scope with only its selected variables; false when nothing is kept in it or below.
bool keep(const HierScope &scope, const Selection &selection, HierScope &out) {
    out.kind = scope.kind;
    out.name = scope.name;
    out.path = scope.path;
    out.entity_name = scope.entity_name;
    out.architecture_name = scope.architecture_name;
    for (std::size_t i = 0; i < scope.variables.size(); ++i)
        if (selection.variables[i])
            out.variables.push_back(scope.variables[i]);
    for (std::size_t i = 0; i < scope.children.size(); ++i) {
        HierScope child;
        if (keep(scope.children[i], selection.children[i], child))
            out.children.push_back(std::move(child));
    }
    return !out.variables.empty() || !out.children.empty();
}

std::string_view trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Splits "/a/b/c" into its elements; the reason of a malformed path is fatal.
std::vector<std::string_view> split_path(std::string_view text, const std::string &path, std::size_t line) {
    if (text.front() != '/')
        fatal_wave_opt_malformed(path, line, text, MalformedPath::no_leading_slash);
    for (char c : text)
        if (c == ' ' || c == '\t')
            fatal_wave_opt_malformed(path, line, text, MalformedPath::blank);
    std::vector<std::string_view> elements;
    std::size_t start = 1;
    for (;;) {
        const std::size_t slash = text.find('/', start);
        const std::string_view element =
            text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (element.empty())
            fatal_wave_opt_malformed(path, line, text, MalformedPath::empty_name);
        elements.push_back(element);
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    if (elements.size() < 2)
        fatal_wave_opt_malformed(path, line, text, MalformedPath::no_signal);
    return elements;
}

}  // namespace

void write_wave_opt_file(const std::string &path, const HierScope &top) {
    std::string text(file_header);
    list_variables(top, "", text);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            fatal_wave_opt_exists(path);
        fatal_file_error(FileAction::create_wave_opt, path, errno);
    }
    int error_number = write_all(fd, text);
    if (::close(fd) != 0 && error_number == 0)
        error_number = errno;
    if (error_number != 0) {
        // The file is ours (O_EXCL): a partial list is removed, so that the corrected command
        // is not refused for it.
        ::unlink(path.c_str());
        fatal_file_error(FileAction::write_wave_opt, path, error_number);
    }
}

HierScope select_signals(const HierScope &top, const std::string &path) {
    const std::string text = read_file(path);
    Selection selection(top);
    std::size_t line_number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++line_number;
        const std::string_view line = trim(std::string_view(text).substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const std::vector<std::string_view> elements = split_path(line, path, line_number);
        if (!element_matches(elements[0], top.name) || !select(top, selection, elements, 1))
            fatal_wave_opt_no_match(path, line_number, line);
    }
    HierScope selected;
    keep(top, selection, selected);
    return selected;
}

}  // namespace rt
