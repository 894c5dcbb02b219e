// Runs one program and reports what bench/run.sh tabulates: its wall time, its peak resident
// memory (the kernel's ru_maxrss for that child alone) and its exit status, on one line:
// "WALL_NS MAXRSS_KIB STATUS". Usage: measure [--log=FILE] -- PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

int usage() {
    std::fputs("usage: measure [--log=FILE] -- PROGRAM [ARGS...]\n"
               "  runs PROGRAM with its standard output and error sent to FILE (default\n"
               "  /dev/null) and prints \"WALL_NS MAXRSS_KIB STATUS\"; STATUS is the exit\n"
               "  status, or 128 + the signal that ended it\n",
               stderr);
    return 2;
}

}  // namespace

int main(int argc, char **argv) {
    const char *log = "/dev/null";
    int first = 1;
    for (; first < argc; ++first) {
        const std::string_view arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (arg.starts_with("--log="))
            log = argv[first] + std::strlen("--log=");
        else
            return usage();
    }
    if (first >= argc)
        return usage();

    const int log_fd = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (log_fd < 0) {
        std::fprintf(stderr, "measure: cannot open %s: %s\n", log, std::strerror(errno));
        return 1;
    }

    // fork rather than posix_spawn: a vfork-style child shares this process's memory until
    // exec, and the kernel would then count this process's peak as the child's.
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::fprintf(stderr, "measure: fork: %s\n", std::strerror(errno));
        return 1;
    }
    if (pid == 0) {
        dup2(log_fd, STDOUT_FILENO);
        dup2(log_fd, STDERR_FILENO);
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "measure: cannot run %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    close(log_fd);

    int wait_status = 0;
    rusage usage{};
    while (wait4(pid, &wait_status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::fprintf(stderr, "measure: wait4: %s\n", std::strerror(errno));
            return 1;
        }
    }
    const auto end = std::chrono::steady_clock::now();

    const long long wall_ns =
        std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count();
    const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status)
                                              : 128 + WTERMSIG(wait_status);
    std::printf("%lld %ld %d\n", wall_ns, usage.ru_maxrss, status);
    return 0;
}
