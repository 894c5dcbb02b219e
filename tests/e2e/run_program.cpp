// Starts the program with posix_spawn, its output sent to temporary files.
#include "run_program.h"

#include <cstdio>
#include <fstream>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// POSIX leaves this declaration to the program. Passing it on gives the child the same environment
// as the tests.
extern char **environ;

namespace e2e {

// A file that cannot be opened gives an empty string, not an error.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The process id keeps test programs running in parallel apart. Within one process the same name
// gives the same path again, so the old file is removed first.
std::string temp_file(const std::string &name) {
    const std::string path = testing::TempDir() + "lumivex_e2e_" + std::to_string(getpid()) + "_" + name;
    std::remove(path.c_str());
    return path;
}

RunResult run_lumivex(const std::vector<std::string> &args) {
    const std::string out_path = temp_file("stdout"), err_path = temp_file("stderr");
    std::vector<std::string> words{"lumivex_tb"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char *> argv;
    // These pointers refer to the strings inside words, so words must not change until the spawn
    // is done.
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    RunResult run;
    // If the spawn fails, status keeps its initial -1, which no exit status can equal.
    if (posix_spawn(&pid, LUMIVEX_TB_PATH, &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // A child killed by signal 11, for example, reports 139.
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    posix_spawn_file_actions_destroy(&actions);
    run.out = read_file(out_path);
    run.err = read_file(err_path);
    return run;
}

}  // namespace e2e
