// Files of the tests: reading and writing them whole, fresh paths and folders in the test's
// temporary folder that remove themselves.
#pragma once

#include <string>
#include <vector>

namespace test_support {

// The whole content of a file; throws std::runtime_error when it cannot be read.
std::string read_file(const std::string &path);
// Replaces (or creates) a file with text; throws std::runtime_error when it cannot be written.
void write_file(const std::string &path, const std::string &text);
// Whether something (a file, a folder, a link even when dangling) has this name.
bool exists(const std::string &path);

// A path in the test's temporary folder, unique to this process and free: whatever had the name
// is removed. The caller removes what it creates there.
std::string temp_file(const std::string &name);

// A fresh folder in the test's temporary folder, removed with everything in it when this object
// is destroyed.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const std::string &path() const { return m_path; }
    std::string file(const std::string &name) const { return m_path + "/" + name; }
    // The names in the folder (all but "." and ".."), sorted.
    std::vector<std::string> names() const;

private:
    std::string m_path;  // the folder, made by the constructor
};

}  // namespace test_support
