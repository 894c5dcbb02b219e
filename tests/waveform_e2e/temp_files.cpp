// Hands out temporary paths and removes whatever was created under them.
#include "temp_files.h"

#include <cstdio>

#include "run_program.h"

namespace e2e {

TempFiles::~TempFiles() {
    for (const std::string &path : created)
        std::remove(path.c_str());
}

std::string TempFiles::path(const std::string &name) {
    created.push_back(temp_file(name));
    return created.back();
}

}  // namespace e2e
