// Wave option files: a plain text list of the signals to record, one hierarchical path a line
// ("/lumivex_tb/lumivex_0/count_int"), written by --write-wave-opt and read by --read-wave-opt.
#pragma once

#include <string>

#include "hierarchy.h"

namespace rt {

// Writes every variable of top, one path a line, after a comment header that explains the
// format. Never overwrites: an existing file (or any other failure) is a fatal error, and a file
// whose write failed is removed again.
void write_wave_opt_file(const std::string &path, const HierScope &top);

// Reads a wave option file and returns top with only the variables it selects; a scope is kept
// when it or one of its descendants keeps a variable (top always). A path element may hold '*'
// (any run of characters); names compare without regard to case. A malformed line or a line
// that selects nothing is a fatal error naming "file:line"; so is an unreadable file. An interrupt
// that ends a blocked open or read throws Interrupted.
HierScope select_signals(const HierScope &top, const std::string &path);

}  // namespace rt
