// The program's waveform files read by other programs: GTKWave's fst2vcd and vcd2fst, and gzip.
// One 7 s run writes every format at once; each reader must see the VCD's value changes.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "files.h"
#include "vcd_reader.h"
#include "wave_compare.h"

namespace e2e {
namespace {

using namespace test_support;

// All three instants are clock changes, which come every 41666500000 fs: led2_on is 24013 times
// that, and each later state follows after 24000 more (999996000000000 fs). The state test below
// checks them to the femtosecond, so they are not rounded seconds.
constexpr int64_t led2_on = 1000537664500000;   // fs: the state machine enters led_2
constexpr int64_t led3_on = 2000533664500000;   // fs: led_3
constexpr int64_t all_dark = 3000529664500000;  // fs: init, for one clock cycle

// The full path of a reader, or skips the test.
#define REQUIRE_TOOL(variable, name)                                   \
    const std::string variable = find_tool(name);                      \
    if (variable.empty())                                              \
        GTEST_SKIP() << name << " is not installed"

// Reads path with fst2vcd --extensions: the value changes, and the enumeration tables.
struct FstRead {
    int status = -1;   // of fst2vcd
    std::string text;  // what it printed
    Vcd vcd;           // parsed
};

// Parses whatever fst2vcd printed even when it failed, so callers assert status before they use
// vcd. The raw text is kept as well because parse_enum_tables reads the attribute lines from it.
FstRead read_fst(const std::string &fst2vcd, const std::string &path, TempFolder &files) {
    FstRead read;
    const std::string text_path = files.file("fst2vcd.vcd");
    read.status = run_tool(fst2vcd, {"--extensions", path}, text_path).status;
    read.text = read_file(text_path);
    read.vcd = parse_vcd(read.text);
    return read;
}

// Simulates once for the whole suite and shares the results through static members, so tests only
// read those and write their own output under own, which is new for each test. The parsed vcd is
// the reference for the FST tests.
class AllFormats : public testing::Test {
protected:
    static void SetUpTestSuite() {
        files = new TempFolder;
        vcd_path = files->file("all.vcd");
        vcdgz_path = files->file("all.vcd.gz");
        fst_path = files->file("all.fst");
        opt_path = files->file("all.opt");
        // With --vcd-enums the VCD spells the states as literal names, which is what the FST's
        // codes become once decoded through their tables.
        run = run_lumivex({"--stop-time=7sec", "--vcd=" + vcd_path, "--vcd-enums", "--vcdgz=" + vcdgz_path,
                           "--fst=" + fst_path, "--write-wave-opt=" + opt_path});
        vcd = parse_vcd(read_file(vcd_path));
    }
    static void TearDownTestSuite() { delete files; }
    // A fatal failure here keeps the test body from running, so a failed run shows up as its exit
    // status and output rather than as odd file contents.
    void SetUp() override { ASSERT_EQ(run.status, 0) << run.out; }

    TempFolder own;  // this test's files
    // A pointer, so that the folder lives from the suite's set-up to its tear-down, across all
    // tests that read from it.
    static TempFolder *files;
    static std::string vcd_path, vcdgz_path, fst_path, opt_path;
    static ChildResult run;
    static Vcd vcd;
};
TempFolder *AllFormats::files;
std::string AllFormats::vcd_path, AllFormats::vcdgz_path, AllFormats::fst_path, AllFormats::opt_path;
ChildResult AllFormats::run;
Vcd AllFormats::vcd;

TEST_F(AllFormats, OneRunWritesEveryRequestedFile) {
    EXPECT_EQ(run.out, "lumivex_tb:info: simulation stopped by --stop-time @7000ms\n");
    // The last clock change before 7 s is at 6999972000000000 fs, so this holds only if the VCD
    // also records the stop time itself.
    EXPECT_EQ(vcd.last_time, 7000000000000000);
    for (const std::string &path : {vcdgz_path, fst_path})
        EXPECT_FALSE(read_file(path).empty()) << path;
    // The option file lists exactly the variables that the VCD holds, as /scope/.../name.
    const std::string listed = read_file(opt_path);
    std::vector<std::string> lines, expected;
    std::size_t start = 0;
    // A last line without a newline still counts: find gives npos, substr stops at the end of the
    // text, and start moves to the end.
    while (start < listed.size()) {
        const std::size_t end = listed.find('\n', start);
        const std::string line = listed.substr(start, end - start);
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
        start = end == std::string::npos ? listed.size() : end + 1;
    }
    // The VCD reader joins scopes with dots, so "lumivex_tb.led1" becomes "/lumivex_tb/led1"
    // before the comparison.
    for (const auto &[path, variable] : vcd.variables) {
        std::string slashed = "/" + path;
        for (char &c : slashed)
            if (c == '.')
                c = '/';
        expected.push_back(slashed);
    }
    // Sorting makes the order of the option file irrelevant, while a variable listed twice still
    // fails because duplicates stay in the vectors.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}

TEST_F(AllFormats, GzipDecompressesToTheVcdByteForByte) {
    REQUIRE_TOOL(gzip, "gzip");
    const std::string out = own.file("gunzipped.vcd");
    EXPECT_EQ(run_tool(gzip, {"-dc", vcdgz_path}, out).status, 0);
    const std::string plain = read_file(vcd_path), unzipped = read_file(out);
    EXPECT_EQ(unzipped.size(), plain.size());
    // Compared as a bool, so that a mismatch does not print both large texts.
    EXPECT_TRUE(unzipped == plain);
}

TEST_F(AllFormats, Fst2vcdReadsTheValueChangesOfTheVcd) {
    REQUIRE_TOOL(fst2vcd, "fst2vcd");
    const FstRead fst = read_fst(fst2vcd, fst_path, own);
    ASSERT_EQ(fst.status, 0);
    // first_difference compares times as bare integers, so both files have to count in the same
    // unit.
    EXPECT_EQ(fst.vcd.timescale, "1fs");
    EXPECT_EQ(first_difference(vcd, fst.vcd, parse_enum_tables(fst.text)), "");
}

TEST_F(AllFormats, FstStateSignalsReadAsTheirLiteralNames) {
    REQUIRE_TOOL(fst2vcd, "fst2vcd");
    const FstRead fst = read_fst(fst2vcd, fst_path, own);
    ASSERT_EQ(fst.status, 0);
    const EnumTables tables = parse_enum_tables(fst.text);
    const std::string me = "lumivex_tb.lumivex_0.me0.";
    for (const char *name : {"etat_cr", "etat_sv"}) {
        SCOPED_TRACE(name);
        // Tables are keyed by the identifier code that fst2vcd assigned, so the path is first
        // turned into its code. A missing path makes at throw, which fails the test.
        const auto table = tables.find(fst.vcd.variables.at(me + name).code);
        ASSERT_NE(table, tables.end()) << "no enumeration table";
        std::vector<std::string> literals;
        for (const auto &[bits, literal] : table->second)
            literals.push_back(literal);
        std::sort(literals.begin(), literals.end());
        EXPECT_EQ(literals, (std::vector<std::string>{"init", "led_1", "led_2", "led_3"}));
    }
    struct Case {
        int64_t time;
        const char *literal;  // of etat_cr
    };
    // The first two cases are 1 fs apart and pin the change to its exact instant: a change
    // recorded early fails the first, a late one the second.
    const Case cases[] = {{led2_on - 1, "led_1"}, {led2_on, "led_2"}, {led3_on, "led_3"}, {all_dark, "init"}};
    const auto &table = tables.at(fst.vcd.variables.at(me + "etat_cr").code);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time);
        const std::string bits = fst.vcd.value_at(me + "etat_cr", c.time);
        ASSERT_EQ(table.count(bits), 1u) << bits;
        EXPECT_EQ(table.at(bits), c.literal);
    }
}

// first_difference reduces nine-valued logic to four values, so it would accept an x in place of
// U. This test looks at the raw values to tell them apart.
TEST_F(AllFormats, FstKeepsTheUninitialisedValueOfTheUndrivenButtons) {
    REQUIRE_TOOL(fst2vcd, "fst2vcd");
    const FstRead fst = read_fst(fst2vcd, fst_path, own);
    ASSERT_EQ(fst.status, 0);
    for (const char *button : {"lumivex_tb.btn1", "lumivex_tb.btn2"}) {
        SCOPED_TRACE(button);
        const std::vector<Change> &changes = fst.vcd.of(button);
        // Without this check, a button with no recorded value would pass the loop below.
        ASSERT_FALSE(changes.empty());
        for (const Change &c : changes)
            EXPECT_TRUE(c.value == "U" || c.value == "u") << c.value << " @" << c.time;
        // The VCD's four values can only say x.
        EXPECT_EQ(vcd.value_at(button, 0), "x");
    }
}

// Sends the VCD through vcd2fst and back through fst2vcd, then compares the result with the VCD it
// started from. The two cases differ in whether string variables take part.
TEST(Vcd2fst, AcceptsOurVcdWithAndWithoutEnumerations) {
    REQUIRE_TOOL(vcd2fst, "vcd2fst");
    REQUIRE_TOOL(fst2vcd, "fst2vcd");
    struct Case {
        const char *name;
        std::vector<std::string> options;
    };
    const Case cases[] = {{"plain", {}}, {"enums", {"--vcd-enums"}}};
    TempFolder files;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string vcd_path = files.file(std::string(c.name) + ".vcd");
        const std::string fst_path = files.file(std::string(c.name) + ".fst");
        // 1100 ms is just past led2_on (about 1000.5 ms), so the run includes a change of state
        // and of LEDs.
        std::vector<std::string> args{"--stop-time=1100ms", "--vcd=" + vcd_path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ASSERT_EQ(run_lumivex(args).status, 0);
        const ChildResult converted = run_tool(vcd2fst, {vcd_path, fst_path});
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_FALSE(converted.signaled);
        const FstRead fst = read_fst(fst2vcd, fst_path, files);
        ASSERT_EQ(fst.status, 0);
        const Vcd vcd = parse_vcd(read_file(vcd_path));
        // The state signal is in the VCD only with --vcd-enums. This proves that the second case
        // really carries an enumeration through the conversion.
        EXPECT_EQ(vcd.variables.count("lumivex_tb.lumivex_0.me0.etat_cr"), c.options.empty() ? 0u : 1u);
        // No tables are passed: the states are already strings in the VCD, and first_difference
        // leaves strings as they are.
        EXPECT_EQ(first_difference(vcd, fst.vcd), "");
    }
}

}  // namespace
}  // namespace e2e
