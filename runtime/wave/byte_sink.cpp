// Byte sinks of the waveform writers: a file descriptor written with write(2), and a gzip stream
// through zlib. Both report open, write and close failures as fatal errors naming the file.
#include "wave/byte_sink.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "diagnostics.h"

#include <sys/stat.h>

namespace rt {

namespace {

// Creates or truncates path for writing; returns the descriptor or reports the failure.
int create_file(const std::string &path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        fatal_file_error("open waveform file", path, errno);
    return fd;
}

}  // namespace

bool probe_output_file(const std::string &path, bool regular_only) {
    if (path == "-")
        return false;
    struct stat status {};
    const bool existed = ::stat(path.c_str(), &status) == 0;
    if (existed && S_ISDIR(status.st_mode))
        fatal_file_error("open waveform file", path, EISDIR);
    if (existed && regular_only && !S_ISREG(status.st_mode))
        fatal_file_problem("open waveform file", path, "not a regular file");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        fatal_file_error("open waveform file", path, errno);
    ::close(fd);
    return !existed;
}

namespace {

class FileSink final : public ByteSink {
public:
    FileSink(std::string path, int fd, bool owns_fd)
        : m_path(std::move(path)), m_fd(fd), m_owns_fd(owns_fd) {}

    ~FileSink() override {
        if (m_fd >= 0 && m_owns_fd)
            ::close(m_fd);
    }

    void flush(const char *data, std::size_t size) override {
        if (m_fd < 0 || m_failed)
            return;
        // Diagnostics share standard output: theirs must leave before the waveform text.
        if (!m_owns_fd)
            std::fflush(stdout);
        while (size > 0) {
            const ssize_t written = ::write(m_fd, data, size);
            if (written < 0) {
                if (errno == EINTR)
                    continue;
                fail("write waveform file", errno);
            }
            if (written == 0)
                fail("write waveform file", EIO);  // no progress: never spin
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void close() override {
        if (m_fd < 0)
            return;
        const int fd = std::exchange(m_fd, -1);
        if (m_owns_fd && ::close(fd) != 0 && !m_failed)
            fail("close waveform file", errno);
    }

private:
    [[noreturn]] void fail(const char *action, int error_number) {
        m_failed = true;
        fatal_file_error(action, m_path, error_number);
    }

    std::string m_path;    // as given, for messages
    int m_fd;              // -1 once closed
    bool m_owns_fd;        // false for standard output, which stays open
    bool m_failed = false; // an error has been reported: write nothing more
};

class GzipSink final : public ByteSink {
public:
    GzipSink(std::string path, gzFile file) : m_path(std::move(path)), m_file(file) {}

    ~GzipSink() override {
        if (m_file != nullptr)
            gzclose_w(m_file);
    }

    void flush(const char *data, std::size_t size) override {
        if (m_file == nullptr || m_failed)
            return;
        while (size > 0) {
            const unsigned chunk = size > UINT_MAX / 2 ? UINT_MAX / 2 : static_cast<unsigned>(size);
            errno = 0;
            const int written = gzwrite(m_file, data, chunk);
            if (written <= 0)
                fail("write waveform file");
            data += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void close() override {
        if (m_file == nullptr)
            return;
        // Finish the stream first, so that a failed write reads as one and not as a close.
        // On failure m_file stays set and the destructor releases it.
        if (!m_failed) {
            errno = 0;
            if (gzflush(m_file, Z_FINISH) != Z_OK)
                fail("write waveform file");
        }
        gzFile file = std::exchange(m_file, nullptr);
        errno = 0;
        const int status = gzclose_w(file);
        if (status != Z_OK && !m_failed) {
            m_failed = true;
            fatal_file_error("close waveform file", m_path, errno != 0 ? errno : EIO);
        }
    }

private:
    // zlib keeps errno of a failed system call and says Z_ERRNO; any other failure is its own.
    [[noreturn]] void fail(const char *action) {
        m_failed = true;
        const int saved_errno = errno;
        int code = Z_OK;
        const char *text = gzerror(m_file, &code);
        if (code == Z_ERRNO || code == Z_OK)
            fatal_file_error(action, m_path, saved_errno != 0 ? saved_errno : EIO);
        fatal_file_problem(action, m_path, text);
    }

    std::string m_path;    // as given, for messages
    gzFile m_file;         // null once closed
    bool m_failed = false; // an error has been reported: write nothing more
};

}  // namespace

std::unique_ptr<ByteSink> open_file_sink(const std::string &path) {
    if (path == "-")
        return std::make_unique<FileSink>(path, STDOUT_FILENO, false);
    return std::make_unique<FileSink>(path, create_file(path), true);
}

std::unique_ptr<ByteSink> open_gzip_sink(const std::string &path) {
    const int fd = create_file(path);
    // zlib owns the descriptor from here on, and closes it with the stream. Level 1: a long run
    // writes far more than any viewer needs squeezed, and level 6 would cost four times the time.
    gzFile file = gzdopen(fd, "wb1");
    if (file == nullptr) {
        const int saved_errno = errno != 0 ? errno : ENOMEM;
        ::close(fd);
        fatal_file_error("open waveform file", path, saved_errno);
    }
    // A larger stream buffer than zlib's default: fewer, larger writes.
    gzbuffer(file, 128 * 1024);
    return std::make_unique<GzipSink>(path, file);
}

}  // namespace rt
