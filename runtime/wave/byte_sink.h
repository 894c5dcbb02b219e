// Where a waveform writer's bytes go: an output file written with write(2), plain or compressed
// with gzip. Writers format into their own buffer and hand it over in large blocks, so the sink's
// flush is the only virtual call on their hot path.
#pragma once

#include <cstddef>
#include <memory>

#include "wave/output_file.h"

namespace rt {

// A sink reports its own errors: a failed write or close is a fatal error naming the file. After
// one error it stays silent (the error has been reported once and the run is ending). A write to
// a pipe that an interrupt finds blocked is given up without an error: the run is ending with the
// interrupt's status.
class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Writes all size bytes of data, or reports the failure.
    virtual void flush(const char *data, std::size_t size) = 0;

    // Completes the file and gives it its name (see OutputFile::commit); later calls do nothing.
    // After a failure the private file is removed and the target stays as it was. The destructor
    // of an unclosed sink removes its private file without reporting anything.
    virtual void close() = 0;
};

std::unique_ptr<ByteSink> make_file_sink(OutputFile file);

// Compresses everything written to it with gzip (level 1: a long run writes far more than any
// viewer needs squeezed, and level 6 would cost four times the time).
std::unique_ptr<ByteSink> make_gzip_sink(OutputFile file);

}  // namespace rt
