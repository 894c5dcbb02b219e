// Where a waveform writer's bytes go: a plain file descriptor (standard output for "-") or a
// gzip stream. Writers format into their own buffer and hand it over in large blocks, so the
// sink's flush is the only virtual call on their hot path.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace rt {

// A sink reports its own errors: a failed write or close is a fatal error naming the file. After
// one error it stays silent (the error has been reported once and the run is ending).
class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Writes all size bytes of data, or reports the failure.
    virtual void flush(const char *data, std::size_t size) = 0;

    // Completes and closes the file; later calls do nothing. The destructor closes an unclosed
    // sink without reporting anything.
    virtual void close() = 0;
};

// Creates or truncates path at once ("-" is standard output, never closed); a failure is fatal.
std::unique_ptr<ByteSink> open_file_sink(const std::string &path);

// Checks that path can be opened for writing without changing it (an existing file keeps its
// contents; a missing one is created empty). regular_only also refuses an existing path that is
// not a regular file. Fatal, with the same message as the factories, when it cannot be opened.
// Returns true when the probe created the file, so that a caller whose later probe fails can
// remove it again.
bool probe_output_file(const std::string &path, bool regular_only);

// Creates or truncates path at once and compresses everything written to it with gzip.
std::unique_ptr<ByteSink> open_gzip_sink(const std::string &path);

}  // namespace rt
