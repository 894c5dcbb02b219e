// The FST library's files and faults: its tmpfile(3) and fclose(3), the fault handlers of its
// guarded calls, and the read-back of a closed file.
#include "wave/fst_library.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "fstapi.h"

namespace rt {

sigjmp_buf *fault_landing = nullptr;
LibraryScope *library_scope = nullptr;

namespace {

std::vector<void *> abandoned_contexts;       // contexts left after a fault: never touched again

extern "C" void on_library_fault(int signo) {
    if (fault_landing != nullptr)
        siglongjmp(*fault_landing, signo);
    std::signal(signo, SIG_DFL);
    std::raise(signo);
}

}  // namespace

void install_fault_handlers() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction action {};
    action.sa_handler = on_library_fault;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_NODEFER;  // the jump leaves the handler: keep the signal deliverable
    sigaction(SIGBUS, &action, nullptr);
    sigaction(SIGSEGV, &action, nullptr);
}

// Whether path holds a whole FST file: blocks of a type byte and a big-endian length (which
// counts itself) from the header to exactly the end, with the geometry and the hierarchy that
// the library writes last, and no block left marked as being written.
bool whole_fst_file(const std::string &path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool whole = ::fstat(fd, &status) == 0;
    const auto size = static_cast<uint64_t>(status.st_size);
    uint64_t at = 0;
    bool geometry = false, hierarchy = false;
    while (whole && at < size) {
        unsigned char head[9];
        if (::pread(fd, head, sizeof head, static_cast<off_t>(at)) != static_cast<ssize_t>(sizeof head)) {
            whole = false;
            break;
        }
        uint64_t length = 0;
        for (int i = 1; i < 9; ++i)
            length = (length << 8) | head[i];
        const unsigned type = head[0];
        whole = length >= 8 && length <= size - at - 1 && type != FST_BL_SKIP &&
                (at != 0 || type == FST_BL_HDR);
        geometry = geometry || type == FST_BL_GEOM;
        hierarchy = hierarchy || type == FST_BL_HIER || type == FST_BL_HIER_LZ4 || type == FST_BL_HIER_LZ4DUO;
        at += 1 + length;
    }
    ::close(fd);
    return whole && at == size && geometry && hierarchy;
}

// The reason a closed file is not whole: the errno of the library's last failure when it names a
// full or failing disk, or a disk found full now; 0 when neither tells.
int incomplete_file_reason(int error_number, const std::string &folder) {
    if (error_number == ENOSPC || error_number == EDQUOT || error_number == EFBIG || error_number == EIO)
        return error_number;
    struct statvfs space {};
    if (::statvfs(folder.c_str(), &space) == 0 && space.f_bavail == 0)
        return ENOSPC;
    return 0;
}

bool close_guarded(LibraryScope &scope, void *context) {
    if (guarded(scope, [context] { fstWriterClose(context); }))
        return true;
    abandon_context(context);
    return false;
}

void abandon_context(void *context) { abandoned_contexts.push_back(context); }

}  // namespace rt

// The library's tmpfile(3): an unnamed file in the private folder of the writer it runs for.
extern "C" FILE *lumivex_fst_tmpfile(void) {
    if (rt::library_scope == nullptr)
        return std::tmpfile();
    const char *folder = rt::library_scope->temp_folder;
    int fd = ::open(folder, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = std::string(folder) + "/temporary-XXXXXX";
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0)
            ::unlink(name.c_str());
    }
    if (fd < 0)
        return nullptr;
    FILE *file = ::fdopen(fd, "w+b");
    if (file == nullptr)
        ::close(fd);
    return file;
}

// The library's fclose(3): a stream on which a write failed (its error flag, or a failed final
// flush) is the writer's write error, which the library itself never checks.
extern "C" int lumivex_fst_fclose(FILE *stream) {
    const bool failed_before = std::ferror(stream) != 0;
    const int saved_errno = errno;
    const int status = std::fclose(stream);
    if ((failed_before || status != 0) && rt::library_scope != nullptr && rt::library_scope->write_error == 0)
        rt::library_scope->write_error = status != 0 && errno != 0 ? errno : saved_errno != 0 ? saved_errno : -1;
    return status;
}
