// What the program does to the files it is given: one file per output by identity, nothing
// touched that was not named, existing files kept until the run can write them, FIFOs read whole,
// interrupts that end a blocked write, and an FST on a full disk that fails with a message.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"

namespace e2e {
namespace {

using namespace test_support;

// The newline belongs to the ending, so a match at the end of the output also shows that nothing
// was printed after the refusal.
const std::string same_file_end = ": each output needs a file of its own\n";

TEST(OutputIdentity, TwoSpellingsOfOneFileAreRefusedBeforeAnythingIsWritten_bad) {
    TempFolder dir;
    const std::string d = dir.path();
    write_file(dir.file("sel.opt"), "/lumivex_tb/clk\n");
    write_file(dir.file("old.vcd"), "an earlier run\n");
    // A hard link gives one file two unrelated names, so comparing cleaned-up paths cannot find
    // this pair; the identity of the file itself has to be compared.
    ASSERT_EQ(link(dir.file("old.vcd").c_str(), dir.file("hard.vcd").c_str()), 0);
    // The target does not exist yet, so there is no file to compare either: the link has to be
    // followed to the name it would create. The relative target is resolved from the link's own
    // folder.
    ASSERT_EQ(symlink("dangling_target.vcd", dir.file("dangling.vcd").c_str()), 0);
    // Needed for the "sub/../x.vcd" spelling to resolve, and used again below as the working
    // directory.
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    struct Case {
        const char *name;
        std::vector<std::string> options;
    };
    const Case cases[] = {
        {"new file, ./ spelling", {"--vcd=" + d + "/y.vcd", "--fst=" + d + "/./y.vcd"}},
        {"new file, .. spelling", {"--vcd=" + d + "/x.vcd", "--vcdgz=" + d + "/sub/../x.vcd"}},
        {"new file, doubled slash", {"--vcdgz=" + d + "/w.vcd", "--fst=" + d + "//w.vcd"}},
        {"dangling link and its target", {"--vcd=" + d + "/dangling.vcd", "--fst=" + d + "/dangling_target.vcd"}},
        {"hard link of an existing file", {"--vcd=" + d + "/old.vcd", "--vcdgz=" + d + "/hard.vcd"}},
        {"listing and a waveform", {"--write-wave-opt=" + d + "/z.opt", "--vcd=" + d + "/./z.opt"}},
        {"selection file as output", {"--read-wave-opt=" + d + "/sel.opt", "--vcd=" + d + "/./sel.opt"}},
    };
    // Taken after the setup and before the first run, so an output created by a refused run shows
    // up as a difference.
    const std::vector<std::string> before = dir.names();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--stop-time=1ms"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ChildResult run = run_lumivex(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("' is given to both "), std::string::npos) << run.out;
        // An "ends with" test: the last occurrence of the ending must start at size minus its
        // length, so with 38 characters of ending, 100 characters of output require position 62.
        // std::min keeps the unsigned subtraction from wrapping when the output is shorter; rfind
        // then returns npos and the check fails normally.
        EXPECT_EQ(run.out.size() - std::min(run.out.size(), same_file_end.size()), run.out.rfind(same_file_end));
        EXPECT_EQ(dir.names(), before);
    }
    EXPECT_EQ(read_file(dir.file("old.vcd")), "an earlier run\n");
    EXPECT_EQ(read_file(dir.file("sel.opt")), "/lumivex_tb/clk\n");

    // "-" is standard output for --vcd= alone: for the other two it is one file named "-".
    const std::string dash_folder = dir.file("sub");
    // The child inherits the working directory, so a file named "-" would be created in sub, where
    // its absence is checked below.
    ASSERT_EQ(chdir(dash_folder.c_str()), 0);
    const ChildResult dash = run_lumivex({"--stop-time=1ms", "--fst=-", "--vcdgz=-"});
    EXPECT_EQ(dash.status, 1);
    // The message names --vcdgz= ahead of --fst= although the command line gives them the other
    // way round.
    EXPECT_EQ(dash.out, "lumivex_tb:error: '-' is given to both --vcdgz= and --fst=" + same_file_end);
    EXPECT_FALSE(exists(dash_folder + "/-"));
    // The working directory belongs to the whole test process, so it is moved out of the temporary
    // folder before later tests run.
    ASSERT_EQ(chdir("/"), 0);
}

TEST(OutputIdentity, FilesTheUserDidNotNameAreLeftAlone) {
    const std::string fst2vcd = find_tool("fst2vcd");
    if (fst2vcd.empty())
        GTEST_SKIP() << "fst2vcd is not installed";
    TempFolder dir;
    // The user's own side file next to the FST.
    write_file(dir.file("out.fst.hier"), "mine\n");
    // A selection file whose name the FST library would take for its side file.
    write_file(dir.file("c.fst.hier"), "/lumivex_tb/clk\n");
    // A link: the FST is written where it points, and the link stays.
    ASSERT_EQ(symlink("real.fst", dir.file("link.fst").c_str()), 0);
    // A name of 252 characters: the library's side file would not fit beside it.
    const std::string long_name = dir.file(std::string(252, 'n'));
    // With ".hier" added the name would have 257 characters, above the usual Linux limit of 255
    // for one folder entry, while the 252 characters alone still fit.
    write_file(long_name, "old\n");
    struct Case {
        const char *name;
        std::vector<std::string> args;
        std::string fst;   // the file to read back
    };
    // The cases share one folder and each leaves its outputs there, so the listing at the end
    // depends on all of them having run. For the link case the file read back is real.fst, the
    // target.
    const Case cases[] = {
        {"side file of the user", {"--fst=" + dir.file("out.fst")}, dir.file("out.fst")},
        {"selection file named like a side file",
         {"--read-wave-opt=" + dir.file("c.fst.hier"), "--fst=" + dir.file("c.fst")}, dir.file("c.fst")},
        {"VCD named like the side file",
         {"--fst=" + dir.file("a.fst"), "--vcd=" + dir.file("a.fst.hier")}, dir.file("a.fst")},
        {"FST through a link", {"--fst=" + dir.file("link.fst")}, dir.file("real.fst")},
        {"FST with a name that fills the folder entry", {"--fst=" + long_name, "--vcd=" + dir.file("v.vcd")},
         long_name},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--stop-time=1ms"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ChildResult run = run_lumivex(args);
        EXPECT_EQ(run.status, 0) << run.out << run.err;
        // Read from a copy: the reader takes a "<file>.hier" beside the file for its hierarchy.
        const std::string copy = dir.path() + "_copy.fst";
        // The copy and the dump are named after the folder with a suffix, so they lie beside it
        // and do not disturb the final listing. They are therefore removed by hand after each
        // case.
        write_file(copy, read_file(c.fst));
        EXPECT_EQ(run_tool(fst2vcd, {copy}, dir.path() + "_dump").status, 0);
        std::remove(copy.c_str());
        std::remove((dir.path() + "_dump").c_str());
    }
    EXPECT_EQ(read_file(dir.file("out.fst.hier")), "mine\n");
    EXPECT_EQ(read_file(dir.file("c.fst.hier")), "/lumivex_tb/clk\n");
    // rfind with position 0 is a "starts with" test. A leading $date shows that the file holds the
    // VCD asked for under that name and not data of the FST library.
    EXPECT_EQ(read_file(dir.file("a.fst.hier")).rfind("$date", 0), 0u);
    struct stat status {};
    // lstat looks at the link itself; stat would follow it and report real.fst as a regular file,
    // even if the link were intact.
    ASSERT_EQ(lstat(dir.file("link.fst").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    // Nothing else was left behind: no private file, no side file.
    std::vector<std::string> expected{std::string(252, 'n'), "a.fst", "a.fst.hier", "c.fst", "c.fst.hier",
                                            "link.fst", "out.fst", "out.fst.hier", "real.fst", "v.vcd"};
    // The comparison is by position, so the list is put in order; the long name of n's falls
    // between link.fst and out.fst.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
}

// Every case names two good outputs with old content plus one option that fails. The old content
// must survive, so the good files may not be truncated until the other options have been dealt
// with.
TEST(OutputIdentity, AnErrorBeforeTheRunLeavesEveryFileAsItWas_bad) {
    TempFolder dir;
    write_file(dir.file("v.vcd"), "keep\n");
    write_file(dir.file("f.fst"), "keep fst\n");
    struct Case {
        const char *name;
        std::vector<std::string> args;
    };
    // In the third case the listing itself could be written before the VCD fails. The folder check
    // below does not contain new.opt, so it must not be left behind.
    const Case cases[] = {
        {"gzip file in a missing folder", {"--vcdgz=/nonexistent-lumivex/x.vcd.gz"}},
        {"listing in a missing folder", {"--write-wave-opt=/nonexistent-lumivex/x.opt"}},
        {"listing, then a VCD in a missing folder",
         {"--write-wave-opt=" + dir.file("new.opt"), "--vcdgz=/nonexistent-lumivex/x.vcd.gz"}},
        {"listing that exists", {"--write-wave-opt=" + dir.file("v.vcd.opt")}},
    };
    // Has to exist before the loop: the last case needs it as the existing listing, and the folder
    // check of every case includes it.
    write_file(dir.file("v.vcd.opt"), "listing\n");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args{"--stop-time=1ms", "--vcd=" + dir.file("v.vcd"), "--fst=" + dir.file("f.fst")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ChildResult run = run_lumivex(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out.rfind("lumivex_tb:error: ", 0), 0u) << run.out;
        EXPECT_EQ(read_file(dir.file("v.vcd")), "keep\n");
        EXPECT_EQ(read_file(dir.file("f.fst")), "keep fst\n");
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"f.fst", "v.vcd", "v.vcd.opt"}));
    }
}

// The reader takes everything up to the first end of file. If the program closed the FIFO and
// opened it again, the reader could stop at the first close and the data would be incomplete. That
// depends on timing, hence several attempts.
TEST(OutputIdentity, AFifoIsOpenedOnceAndReadWhole) {
    const std::string gzip = find_tool("gzip");
    if (gzip.empty())
        GTEST_SKIP() << "gzip is not installed";
    TempFolder dir;
    const std::string fifo = dir.file("f");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (int attempt = 0; attempt < 5; ++attempt) {
        SCOPED_TRACE(attempt);
        std::string received;
        // Opening a FIFO for reading blocks until a writer opens it, and the reverse, so the
        // reader needs a thread of its own beside the run.
        std::thread reader([&] {
            const int fd = open(fifo.c_str(), O_RDONLY);
            char block[65536];
            // read returns 0 once the last writer has closed the FIFO, which ends the loop; a
            // failed open skips it altogether.
            for (ssize_t got; fd >= 0 && (got = read(fd, block, sizeof block)) > 0;)
                received.append(block, static_cast<std::size_t>(got));
            if (fd >= 0)
                close(fd);
        });
        // Signal number 0 stands for no signal in POSIX; the run is expected to reach its stop
        // time and exit with status 0.
        const ChildResult run =
            run_and_interrupt({"--stop-time=1100ms", "--vcdgz=" + fifo, "--vcd=" + dir.file("side.vcd")}, "", 0);
        // The join comes before any assertion because destroying a thread that is still joinable
        // ends the process, and before received is read because the thread writes to it.
        reader.join();
        ASSERT_EQ(run.status, 0) << run.out << run.err;
        write_file(dir.file("got.vcd.gz"), received);
        EXPECT_EQ(run_tool(gzip, {"-dc", dir.file("got.vcd.gz")}, dir.file("got.vcd")).status, 0);
        // The plain VCD of the same run serves as the reference. Comparing inside EXPECT_TRUE
        // keeps a failure from printing both dumps in full.
        EXPECT_TRUE(read_file(dir.file("got.vcd")) == read_file(dir.file("side.vcd")));
    }
}

TEST(OutputIdentity, AnInterruptEndsAWriteBlockedOnAFullPipe) {
    const std::string fst2vcd = find_tool("fst2vcd");
    if (fst2vcd.empty())
        GTEST_SKIP() << "fst2vcd is not installed";
    TempFolder dir;
    const std::string fst = dir.file("o.fst");
    // Nobody reads standard output, so the pipe fills up and the program blocks in a write. The
    // stop time of 100 sec produces far more than a pipe holds, so the run cannot end before the
    // signal.
    const ChildResult run = run_and_interrupt({"--stop-time=100sec", "--vcd=-", "--fst=" + fst}, "", SIGINT,
                                              StandardOutput::unread);
    EXPECT_EQ(run.err, "");
    EXPECT_FALSE(run.signaled);
    // 130 is 128 + 2, the number of SIGINT. With signaled false it means that the program exited
    // by itself and was not killed by the signal.
    EXPECT_EQ(run.status, 130);
    // The FST must still have been completed on the way out, or fst2vcd could not convert it. The
    // conversion also creates the o.vcd in the listing below.
    EXPECT_EQ(run_tool(fst2vcd, {fst}, dir.file("o.vcd")).status, 0);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"o.fst", "o.vcd"}));
}

// No other process opens the FIFO, so the program blocks in open, for writing in the first case
// and for reading in the second. The signal has to end that wait.
TEST(OutputIdentity, AnInterruptEndsABlockedOpenAndRead) {
    TempFolder dir;
    const std::string fifo = dir.file("f");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    write_file(dir.file("v.vcd"), "keep\n");
    struct Case {
        const char *name;
        std::string option;
        int signo;
        std::string line;
    };
    const Case cases[] = {
        {"open of a FIFO output", "--vcdgz=" + fifo, SIGTERM, "lumivex_tb:info: simulation interrupted by SIGTERM @0ms\n"},
        {"open of a FIFO selection", "--read-wave-opt=" + fifo, SIGINT,
         "lumivex_tb:info: simulation interrupted by SIGINT @0ms\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult run =
            run_and_interrupt({"--stop-time=1ms", "--vcd=" + dir.file("v.vcd"), c.option}, "", c.signo);
        // Gives 143 for SIGTERM (15) and 130 for SIGINT (2).
        EXPECT_EQ(run.status, 128 + c.signo) << run.err;
        EXPECT_EQ(run.out, c.line);
        // The interrupt comes while another option is still being opened, so the existing VCD must
        // not have been truncated by then.
        EXPECT_EQ(read_file(dir.file("v.vcd")), "keep\n");
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"f", "v.vcd"}));
    }
}

// Runs the program in a private mount namespace with a tmpfs of size_kib as the FST's folder,
// then fst2vcd on the file when the run said it succeeded. Prints "<status> <fst2vcd status>".
std::string run_on_small_disk(const std::string &folder, int size_kib, const std::string &stop_time,
                              const std::string &err_path) {
    // Exit 99 marks a failed mount. The program's status is saved at once because the next command
    // would overwrite $?, and its error output goes to err_path so that the full disk cannot
    // swallow it. timeout turns a hanging fst2vcd into a nonzero status. ls -A also lists names
    // that begin with a dot, so hidden leftovers show up after the status line.
    const std::string script =
        "mount -t tmpfs -o size=" + std::to_string(size_kib) + "k lumivex_small '" + folder + "' || exit 99; '" +
        LUMIVEX_TB_PATH + "' --stop-time=" + stop_time + " --fst='" + folder + "/o.fst' >/dev/null 2>'" + err_path +
        "'; status=$?; read=none; if [ $status = 0 ]; then timeout 20 fst2vcd '" + folder +
        "/o.fst' >/dev/null 2>&1; read=$?; fi; echo $status $read; ls -A '" + folder + "'";
    // -r maps the caller to root in a new user namespace, which permits the mount, and -m keeps
    // the mount private. It disappears with the shell, so every call starts with an empty disk.
    const ChildResult run = run_tool(find_tool("unshare"), {"-rm", "sh", "-c", script});
    // The script ends with ls, so status 0 here says nothing about the simulation; its own status
    // is the first number in the output.
    return run.status == 0 ? run.out : "unshare failed";
}

TEST(OutputIdentity, AnFstOnAFullDiskFailsWithAMessage_bad) {
    if (find_tool("unshare").empty() || find_tool("fst2vcd").empty() || find_tool("timeout").empty())
        GTEST_SKIP() << "unshare, fst2vcd or timeout is not installed";
    TempFolder dir;
    const std::string mount_point = dir.file("small");
    ASSERT_EQ(mkdir(mount_point.c_str(), 0755), 0);
    // A short run that has to fit in 64 KiB. Unless it succeeds and its FST can be read, the
    // environment cannot support the test, which is then skipped.
    const std::string probe = run_on_small_disk(mount_point, 64, "1ms", dir.file("err"));
    if (probe.rfind("0 0\n", 0) != 0)
        GTEST_SKIP() << "no private tmpfs here: " << probe;
    struct Case {
        int size_kib;
        const char *stop_time;
    };
    // The FST of 1005 ms needs some 70 KiB; from a few KiB up, each point fails somewhere else:
    // creating the private folder, the library's temporary files, their mappings, the close.
    const Case cases[] = {{64, "1005ms"}, {64, "1010ms"}, {64, "7sec"}, {4, "1005ms"}, {8, "1005ms"},
                          {16, "1005ms"}, {32, "1005ms"}, {48, "7sec"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.size_kib) + " KiB, " + c.stop_time);
        // Two results are accepted. "1 none" with no names after it is a reported failure that
        // left the folder empty, and "0 0" followed by o.fst is a readable file with nothing
        // beside it. A crash would give another status, and a file that cannot be read another
        // second number.
        const std::string result = run_on_small_disk(mount_point, c.size_kib, c.stop_time, dir.file("err"));
        const std::string err = read_file(dir.file("err"));
        // Never a crash, never success with a file that cannot be read.
        EXPECT_TRUE(result == "1 none\n" || result == "0 0\no.fst\n") << result << err;
        // A failed run must name the FST by the path given on the command line, so a message that
        // mentions just a temporary file is not enough.
        if (result.rfind("1 ", 0) == 0) {
            EXPECT_NE(err.find("lumivex_tb:error: cannot "), std::string::npos) << err;
            EXPECT_NE(err.find(mount_point + "/o.fst"), std::string::npos) << err;
        }
    }
}

}  // namespace
}  // namespace e2e
