// Reads and writes the tests' files and hands out their temporary paths and folders.
#include "files.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>

namespace test_support {

// Moves whole files in binary mode, so that bytes pass unchanged, and derives temporary paths from
// the process id and a given name. temp_file only frees a path and creates nothing there;
// TempFolder turns such a path into a real folder that lives as long as the object. Failed reads
// and writes throw, while removal ignores its errors.
std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_file(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool exists(const std::string &path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}

std::string temp_file(const std::string &name) {
    // The same name gives the same path within a process, so a second call deletes what the first
    // caller put there.
    const std::string path = testing::TempDir() + "lumivex_test_" + std::to_string(getpid()) + "_" + name;
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    return path;
}

TempFolder::TempFolder() {
    std::string pattern = temp_file("folder_XXXXXX");
    // mkdtemp overwrites the six X in place, so they must stay at the end of the name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a folder like " + pattern);
    m_path = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempFolder::names() const {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace test_support
