// File errors of the waveform writers: every failure to open, write or close a waveform file is
// a fatal error naming the file and the system's reason, reported once.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "diagnostics.h"
#include "files.h"
#include "wave/wave_writer.h"
#include "wave_fixture.h"

using namespace test_support;
using namespace wave_test;

namespace {

using Factory = std::unique_ptr<rt::WaveWriter> (*)(const rt::WaveFileOptions &);

// The name labels failures and also picks out the format that runs the fst_only case.
struct Format {
    const char *name;
    Factory make;
};
const Format formats[] = {
    {"vcd", rt::make_vcd_writer}, {"vcdgz", rt::make_vcdgz_writer}, {"fst", rt::make_fst_writer}};

}  // namespace

TEST(WaveFileErrors, UnopenablePathIsFatalAtOnce) {
    TempFolder dir;
    // The FIFO exists but is not a regular file. A plain open of it for writing would wait for a
    // reader, so only the FST factory is given this path.
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
        bool fst_only;
    };
    const Case cases[] = {
        {dir.file("no/such/dir/wave.out"), "No such file or directory", false},
        {dir.path(), "Is a directory", false},
        // The FST library removes its file before creating it: it must never reach a pipe or
        // a device.
        {dir.file("pipe"), "not a regular file", true},
    };
    for (const Format &format : formats) {
        for (const Case &c : cases) {
            if (c.fst_only && std::string(format.name) != "fst")
                continue;
            SCOPED_TRACE(std::string(format.name) + " " + c.path);
            // The message is read from standard output. The checks up to the matching
            // GetCapturedStdout are non-fatal, so the capture is ended even when one fails.
            testing::internal::CaptureStdout();
            // The factory itself must throw, before start or record is called.
            EXPECT_THROW(format.make({c.path, false}), rt::FatalError);
            const std::string output = testing::internal::GetCapturedStdout();
            EXPECT_NE(output.find(":error: cannot open waveform file '" + c.path + "': " + c.reason + "\n"),
                      std::string::npos)
                << output;
        }
    }
    // The FST factory must have refused the pipe without removing it.
    EXPECT_TRUE(exists(dir.file("pipe")));
}

TEST(WaveFileErrors, FullDeviceIsFatalOnceAtAFlush) {
    // On Linux this device opens normally but fails each write with ENOSPC, which separates write
    // errors from open errors.
    if (!exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    struct Case {
        Factory make;
        const char *name;
        int steps;  // few: the error shows at finish; many: at a flush during the run
    };
    // Compression shrinks this repetitive output, so the gzip run takes ten times the steps to
    // reach a flush.
    const Case cases[] = {
        {rt::make_vcd_writer, "vcd, short", 1},
        {rt::make_vcd_writer, "vcd, long", 20000},
        {rt::make_vcdgz_writer, "vcdgz, short", 1},
        {rt::make_vcdgz_writer, "vcdgz, long", 200000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Design design;
        testing::internal::CaptureStdout();
        auto writer = c.make({"/dev/full", false});
        writer->start(design.top, signal_count);
        int errors = 0;
        for (int i = 0; i < c.steps; ++i) {
            design.values[clk] = static_cast<uint8_t>(i % 2 == 0 ? STD_1 : STD_0);
            const uint32_t changed[] = {clk, count_int};
            // The changed list carries only signal ids, so both values must be in place before
            // record is called.
            design.values[count_int] = design.values[clk];
            try {
                // The loop goes on after a throw: later record calls, and finish, must stay silent
                // for the count to remain 1.
                writer->record(10 * (i + 1), changed);
            } catch (const rt::FatalError &) {
                ++errors;
            }
        }
        try {
            writer->finish(10 * (c.steps + 1));
        } catch (const rt::FatalError &) {
            ++errors;
        }
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(errors, 1);
        const std::string message = ":error: cannot write waveform file '/dev/full': No space left on device\n";
        const std::size_t at = output.find(message);
        EXPECT_NE(at, std::string::npos) << output;
        // If the message was missing, at + 1 wraps to 0 and this search also finds nothing, so
        // only the check above fails.
        EXPECT_EQ(output.find(message, at + 1), std::string::npos) << output;
    }
}
