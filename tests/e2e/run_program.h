// Runs the real lumivex_tb program for the end-to-end tests and collects what it printed.
#pragma once

#include <string>
#include <vector>

namespace e2e {

struct RunResult {
    int status = -1;    // exit status (128 + signal when killed)
    std::string out;    // standard output
    std::string err;    // standard error
};

// argv[0] is "lumivex_tb"; the program is the one built beside the tests.
RunResult run_lumivex(const std::vector<std::string> &args);

std::string read_file(const std::string &path);
// A fresh path in the test's temporary folder.
std::string temp_file(const std::string &name);

}  // namespace e2e
