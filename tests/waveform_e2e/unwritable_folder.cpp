// Finds a folder that refuses new files, and checks that it really does before a test relies on it.
#include "unwritable_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files.h"

namespace e2e {

using test_support::temp_file;

namespace {

bool refuses_new_files(const std::string &folder) {
    const std::string probe = folder + "/lumivex_probe";
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        return false;
    }
    return errno == EACCES;
}

}  // namespace

std::string unwritable_folder() {
    const std::string folder = temp_file("read_only");
    rmdir(folder.c_str());
    if (mkdir(folder.c_str(), 0555) == 0 && chmod(folder.c_str(), 0555) == 0 && refuses_new_files(folder))
        return folder;
    rmdir(folder.c_str());
    if (refuses_new_files("/sys"))
        return "/sys";
    return {};
}

}  // namespace e2e
