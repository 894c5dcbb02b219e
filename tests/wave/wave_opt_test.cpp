// Wave option files: the list that --write-wave-opt writes (never over an existing file) and the
// selection that --read-wave-opt makes with it, wildcards, comments and bad lines included.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "diagnostics.h"
#include "files.h"
#include "wave/wave_opt.h"
#include "wave_fixture.h"

using namespace test_support;
using namespace wave_test;

namespace {

// Scopes as "/a/b/" and variables as "/a/b/name", depth first.
void flatten(const rt::HierScope &scope, const std::string &prefix, std::vector<std::string> &out) {
    // The top is flattened with an empty prefix, giving "/lumivex_tb/". The trailing slash keeps a
    // scope distinct from a variable of the same name, and lets a scope without variables show up
    // in a comparison.
    const std::string path = prefix + "/" + scope.name;
    out.push_back(path + "/");
    for (const rt::HierVariable &variable : scope.variables)
        out.push_back(path + "/" + variable.name);
    for (const rt::HierScope &child : scope.children)
        flatten(child, path, out);
}

std::vector<std::string> flatten(const rt::HierScope &top) {
    std::vector<std::string> out;
    flatten(top, "", out);
    return out;
}

// A last line without a newline still counts, and blank lines come back as empty strings, so the
// caller can count them as part of the header.
std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

// A round trip: the listing is checked line by line, then read back as a selection, which has to
// give the whole tree again. Every path written must therefore also be valid as a pattern.
TEST(WaveOptFile, ListsEveryVariableAndReadsBackTheWholeTree) {
    TempFolder dir;
    const rt::HierScope tree = chaser_like_tree();
    rt::write_wave_opt_file(dir.file("all.opt"), tree);
    const std::vector<std::string> lines = lines_of(read_file(dir.file("all.opt")));
    std::vector<std::string> paths;
    // Stays true until the first path; a comment or blank line after that fails the test, so the
    // header must come in one block at the top.
    bool header = true;
    for (const std::string &line : lines) {
        if (line.empty() || line[0] == '#') {
            EXPECT_TRUE(header) << "comment after the first path: " << line;
            continue;
        }
        header = false;
        paths.push_back(line);
    }
    // The difference is the number of comment and blank lines, because every other line went into
    // paths.
    EXPECT_GE(lines.size() - paths.size(), 2u) << "a comment header explains the format";
    // Depth first, with a scope's own variables ahead of its child scopes, in the order
    // chaser_like_tree() adds them.
    const std::vector<std::string> expected = {
        "/lumivex_tb/btn1", "/lumivex_tb/btn2", "/lumivex_tb/btn_n", "/lumivex_tb/led1",
        "/lumivex_tb/led2", "/lumivex_tb/led3", "/lumivex_tb/clk",
        "/lumivex_tb/lumivex_0/clk", "/lumivex_tb/lumivex_0/btn_n", "/lumivex_tb/lumivex_0/led1",
        "/lumivex_tb/lumivex_0/reset", "/lumivex_tb/lumivex_0/count",
        "/lumivex_tb/lumivex_0/compteur_base0/clk", "/lumivex_tb/lumivex_0/compteur_base0/count",
        "/lumivex_tb/lumivex_0/compteur_base0/count_int"};
    EXPECT_EQ(paths, expected);
    EXPECT_EQ(flatten(rt::select_signals(tree, dir.file("all.opt"))), flatten(tree));
}

TEST(WaveOptFile, NeverOverwritesAnExistingFile) {
    TempFolder dir;
    const std::string path = dir.file("kept.opt");
    write_file(path, "keep me\n");
    testing::internal::CaptureStdout();
    // The refusal has two parts: the exception, and a message on standard output, which is why the
    // call runs inside a capture.
    EXPECT_THROW(rt::write_wave_opt_file(path, chaser_like_tree()), rt::FatalError);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find(":error: wave option file '" + path + "' already exists"), std::string::npos) << output;
    // The old content must survive, so the file may not be truncated before the refusal.
    EXPECT_EQ(read_file(path), "keep me\n");
}

TEST(WaveOptFile, SelectsWithWildcardsAndKeepsTheScopesNeeded) {
    struct Case {
        const char *text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"/lumivex_tb/led*\n",
         {"/lumivex_tb/", "/lumivex_tb/led1", "/lumivex_tb/led2", "/lumivex_tb/led3"}},
        {"# the counter's register\n\n   /lumivex_tb/lumivex_0/compteur_base0/count_int  \n",
         {"/lumivex_tb/", "/lumivex_tb/lumivex_0/", "/lumivex_tb/lumivex_0/compteur_base0/",
          "/lumivex_tb/lumivex_0/compteur_base0/count_int"}},
        {"/LUMIVEX_TB/Clk", {"/lumivex_tb/", "/lumivex_tb/clk"}},
        {"/lumivex_tb/*/clk\r\n", {"/lumivex_tb/", "/lumivex_tb/lumivex_0/", "/lumivex_tb/lumivex_0/clk"}},
        {"/*/*/*/c*",
         {"/lumivex_tb/", "/lumivex_tb/lumivex_0/", "/lumivex_tb/lumivex_0/compteur_base0/",
          "/lumivex_tb/lumivex_0/compteur_base0/clk", "/lumivex_tb/lumivex_0/compteur_base0/count",
          "/lumivex_tb/lumivex_0/compteur_base0/count_int"}},
        {"/lumivex_tb/btn*\n/lumivex_tb/btn1\n/lumivex_tb/*_n\n",
         {"/lumivex_tb/", "/lumivex_tb/btn1", "/lumivex_tb/btn2", "/lumivex_tb/btn_n"}},
        {"/lumivex_tb/l*d*2\n/lumivex_tb/lumivex_0/*e*\n",
         {"/lumivex_tb/", "/lumivex_tb/led2", "/lumivex_tb/lumivex_0/", "/lumivex_tb/lumivex_0/led1",
          "/lumivex_tb/lumivex_0/reset"}},
        {"# nothing selected\n", {"/lumivex_tb/"}},
    };
    TempFolder dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file(dir.file("select.opt"), c.text);
        // Each case selects from a fresh tree, so no selection can influence the next one.
        EXPECT_EQ(flatten(rt::select_signals(chaser_like_tree(), dir.file("select.opt"))), c.expected);
    }
}

TEST(WaveOptFile, BadLinesAreFatalWithFileAndLine) {
    struct Case {
        const char *text;
        const char *message;  // after "<file>:"
    };
    const Case cases[] = {
        {"/lumivex_tb/clk\nlumivex_tb/clk\n", "2: malformed path 'lumivex_tb/clk'"},
        {"# comment\n\n/lumivex_tb//clk\n", "3: malformed path '/lumivex_tb//clk'"},
        {"/lumivex_tb\n", "1: malformed path '/lumivex_tb'"},
        {"/lumivex_tb/\n", "1: malformed path '/lumivex_tb/'"},
        {"/lumivex_tb/clk led1\n", "1: malformed path '/lumivex_tb/clk led1'"},
        {"\n/lumivex_tb/nothing\n", "2: no signal matches '/lumivex_tb/nothing'"},
        {"/other/clk\n", "1: no signal matches '/other/clk'"},
        {"/lumivex_tb/clk\n/lumivex_tb/lumivex_0\n", "2: no signal matches '/lumivex_tb/lumivex_0'"},
        {"/lumivex_tb/led*/x\n", "1: no signal matches '/lumivex_tb/led*/x'"},
    };
    TempFolder dir;
    const std::string path = dir.file("bad.opt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        write_file(path, c.text);
        testing::internal::CaptureStdout();
        EXPECT_THROW(rt::select_signals(chaser_like_tree(), path), rt::FatalError);
        const std::string output = testing::internal::GetCapturedStdout();
        // The search starts at ":error: ", so whatever name stands before it does not matter,
        // while file, line number and text must follow directly.
        EXPECT_NE(output.find(":error: " + path + ":" + c.message), std::string::npos) << output;
    }
}

TEST(WaveOptFile, UnreadableFileIsFatal) {
    TempFolder dir;
    struct Case {
        std::string path;
        const char *reason;
    };
    // The reasons are the system's texts for ENOENT and EISDIR. The directory case matters because
    // on Linux a directory can be opened for reading and fails only when it is read.
    const Case cases[] = {
        {dir.file("missing.opt"), "No such file or directory"},
        {dir.path(), "Is a directory"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        testing::internal::CaptureStdout();
        EXPECT_THROW(rt::select_signals(chaser_like_tree(), c.path), rt::FatalError);
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find(":error: cannot read wave option file '" + c.path + "': " + c.reason + "\n"),
                  std::string::npos)
            << output;
    }
}
