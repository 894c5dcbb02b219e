// Child processes of the tests, started with posix_spawn: their standard streams set by file
// actions, their file size limit and ignored SIGXFSZ inherited from us.
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "files.h"

// Runs every child in two halves: start sets up its descriptors and spawns it, and wait_for reaps
// it and turns the wait status and temporary files into a ChildResult. Started carries the pid,
// paths and pipe end between them. A pid of -1 means that nothing was spawned; run_and_interrupt
// reaps its child itself and passes -2, so that wait_for only collects the output.
extern char **environ;

namespace test_support {

namespace {

// Holds the argument words and the argv array that points into them.
struct Argv {
    std::vector<std::string> words;  // argv[0] first
    std::vector<char *> pointers;    // into words, null-terminated

    Argv(const std::string &first, const std::vector<std::string> &args) : words{first} {
        words.insert(words.end(), args.begin(), args.end());
        // Pointers are taken only once words is complete: growing it later could move the strings
        // and leave the pointers dangling.
        for (std::string &w : words)
            pointers.push_back(w.data());
        pointers.push_back(nullptr);
    }
};

// A file size limit and an ignored SIGXFSZ for as long as it lives: a child spawned meanwhile
// inherits both, so that a write past the limit fails with EFBIG instead of killing it.
class FileSizeLimit {
public:
    explicit FileSizeLimit(int64_t bytes) : m_active(bytes > 0) {
        if (!m_active)
            return;
        getrlimit(RLIMIT_FSIZE, &m_saved_limit);
        rlimit limit = m_saved_limit;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limit.rlim_cur = static_cast<rlim_t>(bytes);
        setrlimit(RLIMIT_FSIZE, &limit);
        // An ignored signal stays ignored across exec, whereas a handler would be reset to the
        // default action.
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &ignore, &m_saved_action);
    }
    ~FileSizeLimit() {
        if (!m_active)
            return;
        setrlimit(RLIMIT_FSIZE, &m_saved_limit);
        sigaction(SIGXFSZ, &m_saved_action, nullptr);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    bool m_active;                       // a limit was set and must be restored
    rlimit m_saved_limit{};              // ours before
    struct sigaction m_saved_action {};  // our SIGXFSZ disposition before
};

struct Started {
    pid_t pid = -1;          // -1 when the spawn failed
    std::string out_path;    // captured standard output, or empty
    std::string err_path;    // captured standard error
    int unread_pipe = -1;    // StandardOutput::unread: the read end, closed once the child ends
};

Started start(const std::string &path, const std::string &argv0, const std::vector<std::string> &args,
              const ChildOptions &options, const std::string &out_path) {
    Started child;
    int out_pipe_write_end = -1;
    child.err_path = temp_file("child_stderr");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    switch (options.out) {
    case StandardOutput::captured:
        child.out_path = out_path.empty() ? temp_file("child_stdout") : out_path;
        posix_spawn_file_actions_addopen(&actions, 1, child.out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        break;
    case StandardOutput::closed:
        posix_spawn_file_actions_addclose(&actions, 1);
        break;
    case StandardOutput::full:
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
        break;
    case StandardOutput::unread: {
        int ends[2];
        // With O_CLOEXEC the child loses both original ends at exec; the dup2 copy on descriptor 1
        // does not carry the flag and stays open.
        if (pipe2(ends, O_CLOEXEC) == 0) {
            child.unread_pipe = ends[0];
            posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
            out_pipe_write_end = ends[1];
        }
        break;
    }
    }
    posix_spawn_file_actions_addopen(&actions, 2, child.err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // argv must live until posix_spawn returns, as the pointers lead into its words.
    Argv argv(argv0, args);
    {
        // The limit and the ignored signal apply to this whole process, so the block ends them
        // right after the spawn, before we write files of our own.
        FileSizeLimit limit(options.file_size_limit);
        // posix_spawn returns the error number, and after a failure the pid's content is
        // unspecified, so it is set back to -1.
        if (posix_spawn(&child.pid, path.c_str(), &actions, nullptr, argv.pointers.data(), environ) != 0)
            child.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    // The child has its own copy on descriptor 1; ours would otherwise leak with each run.
    if (out_pipe_write_end >= 0)
        close(out_pipe_write_end);
    return child;
}

ChildResult wait_for(const Started &child, bool read_out) {
    ChildResult result;
    if (child.pid == -1) {
        result.err = "cannot start the child process";
        return result;
    }
    int status = 0;
    // A signal to us may interrupt the wait, which is then repeated. With pid -2 the loop is
    // skipped and status stays 0, for the caller to replace.
    while (child.pid >= 0 && waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Closed only after the child has ended: without a reader, its writes would fail with EPIPE or
    // SIGPIPE instead of blocking.
    if (child.unread_pipe >= 0)
        close(child.unread_pipe);
    result.signaled = WIFSIGNALED(status);
    // A child killed by SIGKILL (9) gives 137, one that calls exit(3) gives 3.
    result.status = result.signaled ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    if (read_out && !child.out_path.empty()) {
        result.out = read_file(child.out_path);
        std::remove(child.out_path.c_str());
    }
    // The open action created this file before the program started, so a child that wrote no
    // errors yields an empty text, not an exception.
    result.err = read_file(child.err_path);
    std::remove(child.err_path.c_str());
    return result;
}

}  // namespace

ChildResult run_lumivex(const std::vector<std::string> &args, const ChildOptions &options) {
    return wait_for(start(LUMIVEX_TB_PATH, "lumivex_tb", args, options, {}), true);
}

ChildResult run_and_interrupt(const std::vector<std::string> &args, const std::string &watched_file,
                              int signo, StandardOutput out) {
    const Started child = start(LUMIVEX_TB_PATH, "lumivex_tb", args, {out, 0}, {});
    if (child.pid >= 0) {
        // Running out of time here is no error: the signal is sent anyway. A file that does not
        // exist yet counts as empty.
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        struct stat status {};
        while (std::chrono::steady_clock::now() < give_up &&
               !(stat(watched_file.c_str(), &status) == 0 && status.st_size > 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        kill(child.pid, signo);
        // A program that ignores the interrupt must fail the test, not hang it.
        const auto too_late = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int wait_status = 0;
        // WNOHANG makes waitpid return 0 while the child runs; the call that returns its pid has
        // also reaped it, so it must not be waited for again.
        while (waitpid(child.pid, &wait_status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > too_late) {
                // SIGKILL cannot be caught or ignored, so the blocking wait that follows comes to
                // an end.
                kill(child.pid, SIGKILL);
                waitpid(child.pid, &wait_status, 0);
                if (child.unread_pipe >= 0)
                    close(child.unread_pipe);
                ChildResult hung;
                hung.err = "did not end";
                return hung;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        Started ended = child;
        ended.pid = -2;  // reaped
        ChildResult result = wait_for(ended, true);
        // wait_for saw no real wait status for pid -2, so both fields are derived again from the
        // one collected above.
        result.signaled = WIFSIGNALED(wait_status);
        result.status = result.signaled ? 128 + WTERMSIG(wait_status) : WEXITSTATUS(wait_status);
        return result;
    }
    // Reached only when the spawn failed; wait_for turns that into its error result.
    return wait_for(child, true);
}

std::string find_tool(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::string folders = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The last folder has no colon after it, so the end of the text stands in. For "/a:/b", start
    // goes 0, 3, 6, and 6 exceeds the length 5.
    while (start <= folders.size()) {
        std::size_t colon = folders.find(':', start);
        if (colon == std::string::npos)
            colon = folders.size();
        const std::string candidate = folders.substr(start, colon - start) + "/" + name;
        // An empty entry, as in "/a::/b", is skipped rather than taken as the current folder.
        if (colon > start && access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = colon + 1;
    }
    return {};
}

ChildResult run_tool(const std::string &tool, const std::vector<std::string> &args,
                     const std::string &out_path) {
    // With an out_path the file belongs to the caller: it is neither read nor removed, and the
    // result's out stays empty.
    return wait_for(start(tool, tool, args, {}, out_path), out_path.empty());
}

}  // namespace test_support
