// A folder in which no file can be created, for the tests of unwritable waveform paths.
#pragma once

#include <string>

namespace e2e {

// A fresh temporary folder without write permission; when that does not stop us (we run as
// root), a folder of the system that refuses new files to everyone (/sys). Empty when neither
// refuses a probe file with EACCES.
std::string unwritable_folder();

}  // namespace e2e
