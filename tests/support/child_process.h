// Runs the real program, or a tool found on PATH, as a child process under the conditions that
// the tests need: standard output captured, closed, on /dev/full or on a pipe nobody reads; a
// file size limit; a signal after a moment, and a kill when it will not end.
#pragma once

#include <csignal>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

enum class StandardOutput {
    captured,  // a temporary file, read back into ChildResult::out
    closed,    // no descriptor 1 at all
    full,      // /dev/full: every write fails with ENOSPC
    unread,    // a pipe that we hold open and never read: writes block once it is full
};

struct ChildOptions {
    StandardOutput out = StandardOutput::captured;  // where descriptor 1 goes
    int64_t file_size_limit = 0;    // bytes any file of the child may reach (RLIMIT_FSIZE); 0 none
};

struct ChildResult {
    int status = -1;         // exit status, or 128 + signal when killed
    bool signaled = false;   // killed by a signal rather than exited
    std::string out;         // standard output (when captured)
    std::string err;         // standard error
};

// Runs lumivex_tb, the program built beside the tests (argv[0] "lumivex_tb"), and waits for it.
ChildResult run_lumivex(const std::vector<std::string> &args, const ChildOptions &options = {});

// Starts lumivex_tb, waits until watched_file holds some bytes (or about 300 ms have passed),
// sends it signo, and waits for it to end; one still running 20 s later is killed and reported
// with status -1 and err "did not end".
ChildResult run_and_interrupt(const std::vector<std::string> &args, const std::string &watched_file,
                              int signo, StandardOutput out = StandardOutput::captured);

// The full path of a tool found on PATH, or empty.
std::string find_tool(const std::string &name);

// Runs tool (a full path) with args, standard output into out_path when it is not empty (else
// captured); waits for it.
ChildResult run_tool(const std::string &tool, const std::vector<std::string> &args,
                     const std::string &out_path = {});

}  // namespace test_support
