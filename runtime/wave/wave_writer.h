// The waveform writers' interface. The kernel builds the hierarchy once, hands it to each writer
// at the start, then after every time step the ids of the signals whose value changed in it.
// Writers never poll all signals.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "abi/rt_abi.h"
#include "hierarchy.h"
#include "wave/output_file.h"

namespace rt {

class WaveWriter {
public:
    virtual ~WaveWriter() = default;

    // Describes the hierarchy and writes the initial values (all values read through
    // HierVariable::values). signal_count bounds every signal id. A file error is fatal.
    virtual void start(const HierScope &top, uint32_t signal_count) = 0;

    // The time step at time t has ended; changed holds each signal id whose value differs from
    // the one recorded before (at most once each, in no particular order).
    virtual void record(rt_time t, std::span<const uint32_t> changed) = 0;

    // Completes and closes the file; end_time is the last time reached. A file error is fatal.
    virtual void finish(rt_time end_time) = 0;
};

struct WaveFileOptions {
    std::string path;        // "-" is standard output (plain VCD only)
    bool enums = false;      // --vcd-enums: include enumeration signals
};

// Each factory takes its output already opened (see OutputFile): the program identifies and
// opens every output before any writer exists, so that an unwritable path is a fatal error before
// the run and no existing file has changed. Nothing reaches the target's name before finish()
// has completed the file; a writer destroyed before that leaves the target as it was.
std::unique_ptr<WaveWriter> make_vcd_writer(OutputFile file, bool enums);
std::unique_ptr<WaveWriter> make_vcdgz_writer(OutputFile file, bool enums);
// file: opened with OutputUse::library_folder.
std::unique_ptr<WaveWriter> make_fst_writer(OutputFile file);

// The same for one path given alone: it is identified and opened at once.
std::unique_ptr<WaveWriter> make_vcd_writer(const WaveFileOptions &options);
std::unique_ptr<WaveWriter> make_vcdgz_writer(const WaveFileOptions &options);
std::unique_ptr<WaveWriter> make_fst_writer(const WaveFileOptions &options);

}  // namespace rt
