// The temporary files of one test, removed when it ends: the waveform files of these tests are
// large, and a test run must not leave them behind.
#pragma once

#include <string>
#include <vector>

namespace e2e {

class TempFiles {
public:
    TempFiles() = default;
    ~TempFiles();
    TempFiles(const TempFiles &) = delete;
    TempFiles &operator=(const TempFiles &) = delete;

    // A fresh path in the test's temporary folder (see temp_file), removed with this object.
    std::string path(const std::string &name);

private:
    std::vector<std::string> created;  // every path handed out
};

}  // namespace e2e
