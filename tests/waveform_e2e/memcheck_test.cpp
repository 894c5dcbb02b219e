// A long run with every waveform option at once under Valgrind's memcheck: no invalid access,
// no use of an undefined value, no leak.
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"

namespace e2e {
namespace {

using namespace test_support;

TEST(Memcheck, EveryWaveformOptionAtOnceIsClean) {
#ifdef LUMIVEX_SANITIZE
    GTEST_SKIP() << "Valgrind cannot run a program built with AddressSanitizer (that build checks it)";
#endif
    const std::string valgrind = find_tool("valgrind");
    if (valgrind.empty())
        GTEST_SKIP() << "valgrind is not installed";
    TempFolder files;
    const std::string read_opt = files.file("memcheck_read.opt");
    // Selects every signal through wildcards, so that the selection runs as well.
    write_file(read_opt, "/lumivex_tb/*\n/lumivex_tb/lumivex_0/*\n/lumivex_tb/lumivex_0/*/*\n");
    const std::string vcd = files.file("memcheck.vcd"), vcdgz = files.file("memcheck.vcd.gz");
    const std::string fst = files.file("memcheck.fst"), write_opt = files.file("memcheck_written.opt");
    // 20 s of simulated time rather than 100 s: under memcheck 100 s take about 90 s here, and
    // 20 s already pass through every kind of time step many times (and every writer's flushes).
    const ChildResult run = run_tool(
        valgrind, {"--error-exitcode=99", "--leak-check=full", "--errors-for-leak-kinds=definite,indirect",
                   LUMIVEX_TB_PATH, "--stop-time=20sec", "--vcd=" + vcd, "--vcd-enums", "--vcdgz=" + vcdgz,
                   "--fst=" + fst, "--read-wave-opt=" + read_opt, "--write-wave-opt=" + write_opt});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("simulation stopped by --stop-time @20000ms"), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("ERROR SUMMARY: 0 errors"), std::string::npos) << run.err;
    for (const std::string &path : {vcd, vcdgz, fst, write_opt})
        EXPECT_FALSE(read_file(path).empty()) << path;
}

}  // namespace
}  // namespace e2e
