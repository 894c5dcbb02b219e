// Identities of the files named on the command line, and outputs opened once: a private new file
// beside each regular target, renamed onto it when complete; pipes, FIFOs and devices in place.
#include "wave/output_file.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "diagnostics.h"
#include "interrupts.h"

namespace rt {

namespace {

// Links followed before a path is a loop (the system's own limit).
constexpr int most_links = 40;

// How long a pipe may take no byte after an interrupt before its write is given up.
constexpr int interrupted_write_grace_ms = 1000;

// "dir/" of "dir/name", "" of "name".
std::string folder_of(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string read_link(const std::string &path, const std::string &given) {
    std::string target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(path.c_str(), target.data(), target.size());
    if (size < 0)
        fatal_file_error(FileAction::open_wave, given, errno);
    // readlink() neither ends its text with a zero byte nor reports a cut, so a result that fills
    // the whole buffer counts as too long.
    if (static_cast<std::size_t>(size) >= target.size())
        fatal_file_error(FileAction::open_wave, given, ENAMETOOLONG);
    target.resize(static_cast<std::size_t>(size));
    return target;
}

// umask() can only be read by setting it, so the mask is briefly 0 for the whole process until the
// second call puts it back.
mode_t current_umask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool may_block_on(mode_t mode) { return !S_ISREG(mode) && !S_ISBLK(mode); }

// The identity of an existing file reached at path (no link): its device and inode.
FileIdentity existing_file(const struct stat &status, const std::string &path) {
    FileIdentity identity;
    identity.kind = FileIdentity::Kind::existing;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.mode = status.st_mode;
    identity.real_path = path;
    identity.target = path;
    return identity;
}

}  // namespace

// Standard output takes part by inode, so "-" redirected into a file equals that file's own path.
// An inode of 0 means fstat() gave nothing to compare. An existing file and a new one never match.
bool FileIdentity::operator==(const FileIdentity &other) const {
    const auto has_inode = [](const FileIdentity &identity) {
        return identity.kind == Kind::existing || (identity.kind == Kind::standard_output && identity.inode != 0);
    };
    if (kind == Kind::standard_output && other.kind == Kind::standard_output)
        return true;
    if (has_inode(*this) && has_inode(other))
        return device == other.device && inode == other.inode;
    return kind == Kind::new_file && other.kind == Kind::new_file && real_path == other.real_path;
}

FileIdentity identify_output(const std::string &path, bool dash_is_standard_output) {
    FileIdentity identity;
    if (dash_is_standard_output && path == "-") {
        identity.kind = FileIdentity::Kind::standard_output;
        struct stat status {};
        // A failed fstat() is not an error here: mode and inode stay 0, which operator== and the
        // OutputFile constructor both read as "unknown".
        if (::fstat(STDOUT_FILENO, &status) == 0) {
            identity.device = status.st_dev;
            identity.inode = status.st_ino;
            identity.mode = status.st_mode;
        }
        identity.target = path;
        return identity;
    }
    if (path.empty())
        fatal_file_error(FileAction::open_wave, path, ENOENT);
    std::string reached = path;
    // Links are followed by hand because a link may point at a file still to be created. The
    // fortieth link is still followed, at links == 39; a forty-first ends in ELOOP.
    for (int links = 0;; ++links) {
        struct stat status {};
        if (::lstat(reached.c_str(), &status) != 0) {
            // ENOENT covers both a missing file and a missing folder; realpath() below tells them
            // apart, as it fails for the folder.
            if (errno != ENOENT)
                fatal_file_error(FileAction::open_wave, path, errno);
            break;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (S_ISDIR(status.st_mode))
                fatal_file_error(FileAction::open_wave, path, EISDIR);
            return existing_file(status, reached);
        }
        if (links == most_links)
            fatal_file_error(FileAction::open_wave, path, ELOOP);
        const std::string link = read_link(reached, path);
        // A relative link counts from the folder that holds it: "out/a" linking to "b" becomes
        // "out/b", while a link to "/tmp/b" replaces the whole path.
        reached = !link.empty() && link.front() == '/' ? link : folder_of(reached) + link;
    }
    // A new file: its folder must exist, and the name must fit in it.
    const std::string folder = folder_of(reached);
    const std::string name = reached.substr(folder.size());
    // A path such as "new/" that does not exist leaves no name after its last slash.
    if (name.empty())
        fatal_file_error(FileAction::open_wave, path, ENOENT);
    if (name.size() > NAME_MAX)
        fatal_file_error(FileAction::open_wave, path, ENAMETOOLONG);
    // Only the folder can be resolved, since the file does not exist yet. "x" and "./x" thus get
    // the same real_path and compare equal. realpath() allocates with malloc(), hence the free()
    // deleter.
    const std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(folder.empty() ? "." : folder.c_str(), nullptr), &std::free);
    if (real == nullptr)
        fatal_file_error(FileAction::open_wave, path, errno);
    identity.kind = FileIdentity::Kind::new_file;
    identity.real_path = std::string(real.get()) + "/" + name;
    // The target may be relative, so the working directory must not change between here and
    // commit().
    identity.target = reached;
    return identity;
}

// stat() follows links, so the device and inode are those of the file itself, and a link to an
// output still compares equal to it.
FileIdentity identify_input(const std::string &path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        fatal_file_error(FileAction::read_wave_opt, path, errno);
    return existing_file(status, path);
}

OutputFile::OutputFile(const std::string &path, const FileIdentity &identity, OutputUse use)
    : m_path(path), m_target(identity.target) {
    if (identity.kind == FileIdentity::Kind::standard_output) {
        m_fd = STDOUT_FILENO;
        // A mode of 0 means the kind of standard output is unknown, so it is treated as one that
        // may block.
        m_may_block = identity.mode == 0 || may_block_on(identity.mode);
        return;
    }
    const bool existing = identity.kind == FileIdentity::Kind::existing;
    if (existing && !S_ISREG(identity.mode)) {
        // The FST library removes and recreates its file: it needs a regular one.
        if (use == OutputUse::library_folder)
            fatal_not_regular_file(path);
        // Opening a FIFO waits for a reader. A signal that is no interrupt request restarts the
        // open, so EINTR after the loop means an interrupt was requested.
        int fd;
        do
            fd = ::open(m_target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR && !interrupt_requested());
        if (fd < 0) {
            if (errno == EINTR)
                throw Interrupted{};
            fatal_file_error(FileAction::open_wave, path, errno);
        }
        m_fd = fd;
        m_owns_fd = true;
        m_may_block = may_block_on(identity.mode);
        return;
    }
    // A file that cannot be written now is not replaced either.
    if (existing && ::faccessat(AT_FDCWD, m_target.c_str(), W_OK, AT_EACCESS) != 0)
        fatal_file_error(FileAction::open_wave, path, errno);
    // An existing target passes on its permission bits, set-id and sticky bits included. For a new
    // one, a umask of 022 gives 0644.
    m_mode = existing ? (identity.mode & 07777) : (0666 & ~current_umask());
    // A short private name, so that a target whose name fills NAME_MAX still gets one.
    std::string private_name = folder_of(m_target) + ".lumivex_tb-XXXXXX";
    if (use == OutputUse::bytes) {
        const int fd = ::mkostemp(private_name.data(), O_CLOEXEC);
        if (fd < 0)
            fatal_file_error(FileAction::open_wave, path, errno);
        // mkostemp() has replaced the X's in private_name. The name is recorded only now, so
        // discard() can only unlink a file that was created here.
        m_private_file = private_name;
        m_fd = fd;
        m_owns_fd = true;
        // mkostemp() creates the file with mode 0600, so the target's mode is set explicitly.
        // errno is saved first because the calls in discard() may change it.
        if (::fchmod(fd, m_mode) != 0) {
            const int error_number = errno;
            discard();
            fatal_file_error(FileAction::open_wave, path, error_number);
        }
        return;
    }
    if (::mkdtemp(private_name.data()) == nullptr)
        fatal_file_error(FileAction::open_wave, path, errno);
    // No descriptor is opened in this case: m_fd stays -1 and the library writes by path.
    m_private_folder = private_name;
    m_library_path = private_name + "/wave.fst";
}

OutputFile::OutputFile(OutputFile &&other) noexcept { *this = std::move(other); }

OutputFile &OutputFile::operator=(OutputFile &&other) noexcept {
    if (this != &other) {
        // What this object still held uncommitted is removed before its names are overwritten;
        // otherwise nothing would remember to delete it.
        discard();
        m_path = std::move(other.m_path);
        m_target = std::move(other.m_target);
        // exchange() leaves the source's names empty, which a plain move of a string does not
        // promise. The source's destructor then removes nothing that now belongs here.
        m_private_file = std::exchange(other.m_private_file, {});
        m_private_folder = std::exchange(other.m_private_folder, {});
        m_library_path = std::exchange(other.m_library_path, {});
        m_mode = other.m_mode;
        m_fd = std::exchange(other.m_fd, -1);
        m_owns_fd = std::exchange(other.m_owns_fd, false);
        m_may_block = other.m_may_block;
    }
    return *this;
}

// Both members are reset before close(), so a second call, or a later discard(), cannot close a
// number that has since been reused.
int OutputFile::close_descriptor() {
    const int fd = std::exchange(m_fd, -1);
    if (fd < 0 || !std::exchange(m_owns_fd, false))
        return 0;
    return ::close(fd) == 0 ? 0 : errno;
}

// An error from closing is not returned here; a caller that needs it calls close_descriptor()
// first. After a failed rename the private names stay set, so discard() can still remove the file.
int OutputFile::commit() {
    close_descriptor();
    if (!m_private_file.empty()) {
        if (::rename(m_private_file.c_str(), m_target.c_str()) != 0)
            return errno;
        // The name is forgotten once the file has become the target, so the destructor does not
        // unlink it.
        m_private_file.clear();
    } else if (!m_private_folder.empty()) {
        ::chmod(m_library_path.c_str(), m_mode);
        if (::rename(m_library_path.c_str(), m_target.c_str()) != 0)
            return errno;
        // The wave file has already moved away; this removes the side file and then the folder,
        // which rmdir() takes only when empty.
        discard();
    }
    return 0;
}

void OutputFile::discard() noexcept {
    if (m_owns_fd && m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_owns_fd = false;
    if (!m_private_file.empty())
        ::unlink(m_private_file.c_str());
    m_private_file.clear();
    if (!m_private_folder.empty()) {
        // The library's file and its side file; its temporary files have no name.
        ::unlink(m_library_path.c_str());
        ::unlink((m_library_path + ".hier").c_str());
        ::rmdir(m_private_folder.c_str());
    }
    m_private_folder.clear();
}

int write_fully(int fd, const char *data, std::size_t size, bool may_block) {
    while (size > 0) {
        std::size_t chunk = size;
        if (may_block && interrupt_requested()) {
            // After an interrupt, a reader gets a second to take each block; one that has
            // stopped reading does not hold the run.
            pollfd ready{fd, POLLOUT, 0};
            // A timeout (0) and a failed poll (-1), such as one cut short by another signal, both
            // give up the write.
            if (::poll(&ready, 1, interrupted_write_grace_ms) != 1)
                return -1;
            if ((ready.revents & POLLOUT) == 0)
                return (ready.revents & POLLERR) != 0 ? EPIPE : -1;
            // A blocking write larger than the room in a pipe would wait again, but a ready pipe
            // takes PIPE_BUF bytes at once. With a PIPE_BUF of 4096, 10000 bytes go as 4096, 4096
            // and 1808, each after its own poll.
            chunk = std::min<std::size_t>(size, PIPE_BUF);
        }
        const ssize_t written = ::write(fd, data, chunk);
        if (written < 0) {
            // Nothing was written, so the same bytes are tried again, after the interrupt check at
            // the top of the loop.
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;  // no progress: never spin
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace rt
