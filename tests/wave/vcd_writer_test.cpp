// The VCD writers, plain and gzip: header layout, value spelling, change-only output per time
// step, the end time, large runs across buffer flushes, and what GTKWave's vcd2fst makes of it.
#include <gtest/gtest.h>

#include <bitset>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "files.h"
#include "vcd_reader.h"
#include "wave/value_spelling.h"
#include "wave/wave_writer.h"
#include "wave_fixture.h"

using namespace test_support;
using namespace wave_test;

namespace {

std::string write_vcd(const std::string &path, bool enums, const std::vector<Step> &steps, int64_t end_time) {
    Design design;
    auto writer = rt::make_vcd_writer({path, enums});
    drive(*writer, design, steps, end_time);
    return read_file(path);
}

// What follows the header's last line.
std::string body_of(const std::string &text) {
    const std::string marker = "$enddefinitions $end\n";
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? std::string() : text.substr(at + marker.size());
}

// The header without its first line, the date.
std::string header_after_date(const std::string &text) {
    const std::size_t first_line_end = text.find('\n');
    const std::size_t end = text.find("$enddefinitions $end\n");
    return text.substr(first_line_end + 1, end + 21 - (first_line_end + 1));
}

const std::vector<Step> short_run = {
    {0, bits(clk, "0") + bits(led, "0") + bits(cnt, "0000")},
    {5, {}},                                     // an empty step writes nothing
    {10, bits(clk, "1") + bits(hidden, "1")},    // the hidden signal is in no variable
    {20, bits(cnt + 2, "1H")},                   // two elements of one vector: one line
    {30, {{state, 2}}},                          // only with enumerations
};

// Writes one clock change at each of times (increasing) and checks that the file reads back
// those times, each spelled without leading zeros.
void expect_times_read_back(const std::vector<int64_t> &times) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < times.size(); ++i)
        steps.push_back({times[i], bits(clk, i % 2 == 0 ? "1" : "0")});
    TempFolder dir;
    const std::string text = write_vcd(dir.file("times.vcd"), false, steps, times.back());
    std::vector<int64_t> expected = {0};  // the header's "#0"
    expected.insert(expected.end(), times.begin(), times.end());
    EXPECT_EQ(parse_vcd(text).times, expected);
    for (int64_t t : times)  // no leading zeros
        EXPECT_NE(text.find("\n#" + std::to_string(t) + "\n"), std::string::npos) << t;
}

}  // namespace

TEST(VcdWriter, HeaderAndShortRunGolden) {
    struct Case {
        bool enums;
        const char *header;  // after the $date line
        const char *body;
    };
    const Case cases[] = {
        {false,
         "$version lumivex_tb runtime $end\n"
         "$timescale 1 fs $end\n"
         "$scope module tb $end\n"
         "$var reg 1 ! clk $end\n"
         "$var reg 1 \" btn1 $end\n"
         "$var reg 1 # led $end\n"
         "$var reg 4 $ cnt [3:0] $end\n"
         "$scope module dut $end\n"
         "$var reg 1 ! clk $end\n"
         "$var reg 1 # led $end\n"
         "$var reg 4 $ cnt [3:0] $end\n"
         "$var reg 28 % count_int [27:0] $end\n"
         "$scope module sub $end\n"
         "$var reg 2 & pair [0:1] $end\n"
         "$upscope $end\n"
         "$upscope $end\n"
         "$upscope $end\n"
         "$enddefinitions $end\n",
         "#0\n"
         "$dumpvars\n"
         "x!\n"
         "x\"\n"
         "x#\n"
         "bxxxx $\n"
         "bxxxxxxxxxxxxxxxxxxxxxxxxxxxx %\n"
         "bxx &\n"
         "$end\n"
         "0!\n"
         "0#\n"
         "b0000 $\n"
         "#10\n"
         "1!\n"
         "#20\n"
         "b0011 $\n"
         "#40\n"},
        {true,
         "$version lumivex_tb runtime $end\n"
         "$timescale 1 fs $end\n"
         "$scope module tb $end\n"
         "$var reg 1 ! clk $end\n"
         "$var reg 1 \" btn1 $end\n"
         "$var reg 1 # led $end\n"
         "$var reg 4 $ cnt [3:0] $end\n"
         "$scope module dut $end\n"
         "$var reg 1 ! clk $end\n"
         "$var reg 1 # led $end\n"
         "$var reg 4 $ cnt [3:0] $end\n"
         "$var reg 28 % count_int [27:0] $end\n"
         "$var string 1 & state $end\n"
         "$scope module sub $end\n"
         "$var reg 2 ' pair [0:1] $end\n"
         "$upscope $end\n"
         "$upscope $end\n"
         "$upscope $end\n"
         "$enddefinitions $end\n",
         "#0\n"
         "$dumpvars\n"
         "x!\n"
         "x\"\n"
         "x#\n"
         "bxxxx $\n"
         "bxxxxxxxxxxxxxxxxxxxxxxxxxxxx %\n"
         "sinit &\n"
         "bxx '\n"
         "$end\n"
         "0!\n"
         "0#\n"
         "b0000 $\n"
         "#10\n"
         "1!\n"
         "#20\n"
         "b0011 $\n"
         "#30\n"
         "sled_2 &\n"
         "#40\n"},
    };
    TempFolder dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.enums ? "with enumerations" : "without enumerations");
        const std::string text = write_vcd(dir.file("run.vcd"), c.enums, short_run, 40);
        EXPECT_TRUE(std::regex_search(
            text, std::regex(R"(^\$date [A-Z][a-z]{2} [A-Z][a-z]{2} [ 123]\d \d\d:\d\d:\d\d \d{4} \$end\n)")))
            << text.substr(0, text.find('\n'));
        EXPECT_EQ(header_after_date(text), c.header);
        EXPECT_EQ(body_of(text), c.body);
    }
}

TEST(VcdWriter, NineValuesReadAsFour) {
    struct Case {
        char value;      // std_logic
        char expected;   // VCD
    };
    const Case cases[] = {{'U', 'x'}, {'X', 'x'}, {'0', '0'}, {'1', '1'}, {'Z', 'z'},
                          {'W', 'x'}, {'L', '0'}, {'H', '1'}, {'-', 'x'}};
    std::vector<Step> steps;
    for (std::size_t i = 0; i < std::size(cases); ++i)
        steps.push_back({static_cast<int64_t>(10 * (i + 1)), bits(clk, std::string(1, cases[i].value))});
    // All nine in one vector, left element first.
    steps.push_back({100, bits(count_int, "UX01ZWLH-0000000000000000000")});
    steps.push_back({110, bits(pair, "L1")});

    TempFolder dir;
    const std::string body = body_of(write_vcd(dir.file("values.vcd"), false, steps, 110));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(std::string("value ") + cases[i].value);
        const std::string expected = "#" + std::to_string(10 * (i + 1)) + "\n" + cases[i].expected + "!\n";
        EXPECT_NE(body.find(expected), std::string::npos) << body;
    }
    EXPECT_NE(body.find("#100\nbxx01zx01x0000000000000000000 %\n"), std::string::npos) << body;
    EXPECT_NE(body.find("#110\nb01 &\n"), std::string::npos) << body;
}

// A vector's fast path reads its codes in overlapping chunks; a code other than '0' or '1' read
// only by the last chunk, or at either end, still sends the value through the table.
TEST(VcdWriter, UnusualCodesAnywhereInAVector) {
    const std::vector<Step> steps = {
        {10, bits(count_int, "00000000000000000000L000000H")},
        {20, bits(count_int, "H000000000000000000000000000")},
        {30, bits(count_int, "000000000000000000000000000Z")},
    };
    TempFolder dir;
    const std::string body = body_of(write_vcd(dir.file("chunks.vcd"), false, steps, 30));
    EXPECT_NE(body.find("#10\nb0000000000000000000000000001 %\n"), std::string::npos) << body;
    EXPECT_NE(body.find("#20\nb1000000000000000000000000000 %\n"), std::string::npos) << body;
    EXPECT_NE(body.find("#30\nb000000000000000000000000000z %\n"), std::string::npos) << body;
}

// The chunked fast path against the table, for every width through several chunks: a code
// other than '0' or '1' at either end or in the middle sends the value through the table, and no
// byte is written outside the value (nor read: the sanitizer build sees the codes' exact size).
TEST(VcdWriter, PackedVectorSpellingMatchesTheTableAtEveryWidth) {
    constexpr rt::ValueSpelling spelling("xx01zx01x", 'x');
    for (uint32_t width = 1; width <= 70; ++width) {
        for (const uint32_t unusual : {width, 0u, width / 2, width - 1}) {  // width: none
            SCOPED_TRACE("width " + std::to_string(width) + ", unusual code at " + std::to_string(unusual));
            std::vector<uint8_t> codes(width);
            for (uint32_t k = 0; k < width; ++k)
                codes[k] = k % 3 == 0 ? STD_1 : STD_0;
            if (unusual < width)
                codes[unusual] = STD_H;
            std::string expected(width, '?');
            for (uint32_t k = 0; k < width; ++k)
                expected[k] = spelling.chars[codes[k]];
            std::string text(width + 16, '#');
            char *end = rt::spell_contiguous(text.data() + 8, codes.data(), width, spelling);
            EXPECT_EQ(end, text.data() + 8 + width);
            EXPECT_EQ(text, std::string(8, '#') + expected + std::string(8, '#'));
        }
    }
}

TEST(VcdWriter, EndTimeWrittenOnlyWhenLater) {
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int64_t end_time;
        const char *body_end;  // the body's last lines
    };
    const Case cases[] = {
        {"end after the last change", {{10, bits(clk, "1")}}, 25, "#10\n1!\n#25\n"},
        {"end at the last change", {{10, bits(clk, "1")}}, 10, "$end\n#10\n1!\n"},
        {"no change, end at 0", {}, 0, "bxx &\n$end\n"},
        {"no change, end later", {}, 7, "$end\n#7\n"},
        {"last step empty", {{10, bits(clk, "1")}, {20, {}}}, 20, "#10\n1!\n#20\n"},
    };
    TempFolder dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = body_of(write_vcd(dir.file("end.vcd"), false, c.steps, c.end_time));
        const std::string tail = c.body_end;
        ASSERT_GE(body.size(), tail.size());
        EXPECT_EQ(body.substr(body.size() - tail.size()), tail) << body;
    }
}

// Times are spelled eight digits at a time: every digit count, group boundaries and zeros inside
// a group must read back as the same number.
TEST(VcdWriter, TimesOfEveryDigitCountReadBack) {
    std::vector<int64_t> times = {1};
    for (int64_t power = 10;; power *= 10) {
        times.push_back(power - 1);       // the most of one digit count
        times.push_back(power);           // the least of the next
        times.push_back(power + power / 5 + 7);
        if (power > INT64_MAX / 10)
            break;
    }
    times.push_back(1234567890123456789);
    times.push_back(INT64_MAX);
    expect_times_read_back(times);
}

// Times are spelled by adding the difference to the last time's digits: equal differences
// carry through runs of nines, across the eighth and the sixteenth digit, up to the largest time.
TEST(VcdWriter, TimesOfEqualStepsCarryThroughEveryDigit) {
    std::vector<int64_t> times = {99999998, 99999999, 100000000, 100000001};
    for (int64_t k = 1; k <= 3000; ++k)
        times.push_back(100000001 + k * 41666500000);
    for (int64_t t = 9999999999999997; t <= 10000000000000001; ++t)
        times.push_back(t);
    for (int64_t k = 1; k <= 3000; ++k)
        times.push_back(10000000000000001 + k * 3333333333333);
    for (int64_t t = INT64_MAX - 3; t <= INT64_MAX - 1; ++t)
        times.push_back(t);
    expect_times_read_back(times);
}

TEST(VcdWriter, LongRunKeepsEveryChangeAcrossFlushes) {
    constexpr int steps = 30000;  // about 1 MB of text
    TempFolder dir;
    const Vcd vcd = parse_vcd(write_vcd(dir.file("long.vcd"), false, counting_run(steps), int64_t{1000} * steps));
    ASSERT_EQ(vcd.times.size(), static_cast<std::size_t>(steps) + 1);  // "#0" of the header too
    std::vector<std::string> counts;
    for (const NamedChange &change : effective_changes(vcd))
        if (change.name == "tb.dut.count_int" && change.time > 0)
            counts.push_back(change.value);
    ASSERT_EQ(counts.size(), static_cast<std::size_t>(steps));
    for (int i = 0; i < steps; ++i)
        ASSERT_EQ(counts[i], std::bitset<28>(static_cast<unsigned long>(i)).to_string()) << "step " << i;
}

TEST(VcdWriter, StandardOutputHoldsTheSameText) {
    TempFolder dir;
    const std::string from_file = write_vcd(dir.file("file.vcd"), true, short_run, 40);
    Design design;
    testing::internal::CaptureStdout();
    auto writer = rt::make_vcd_writer({"-", true});
    drive(*writer, design, short_run, 40);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), from_file);
}

TEST(VcdGzipWriter, DecompressesToThePlainText) {
    struct Case {
        const char *name;
        std::vector<Step> steps;
        bool enums;
    };
    const Case cases[] = {
        {"short run", short_run, true},
        {"long run", counting_run(30000), false},
    };
    TempFolder dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string plain = write_vcd(dir.file("plain.vcd"), c.enums, c.steps, 40);
        Design design;
        auto writer = rt::make_vcdgz_writer({dir.file("packed.vcd.gz"), c.enums});
        drive(*writer, design, c.steps, 40);
        EXPECT_TRUE(gunzip_file(dir.file("packed.vcd.gz")) == plain);
        if (const std::string gzip = find_tool("gzip"); !gzip.empty()) {
            const ChildResult unpacked = run_tool(gzip, {"-dc", dir.file("packed.vcd.gz")});
            EXPECT_EQ(unpacked.status, 0);
            EXPECT_TRUE(unpacked.out == plain);
        }
    }
}

// GTKWave's converter must read our VCD, string variables included, and keep its changes.
TEST(VcdWriter, Vcd2fstAcceptsItAndKeepsTheChanges) {
    const std::string vcd2fst = find_tool("vcd2fst"), fst2vcd = find_tool("fst2vcd");
    if (vcd2fst.empty() || fst2vcd.empty())
        GTEST_SKIP() << "vcd2fst or fst2vcd not installed";
    std::vector<Step> steps = short_run;
    steps.push_back({50, {{state, 3}} });
    steps.push_back({60, bits(count_int, "UX01ZWLH-0000000000000000000") + bits(btn1, "Z")});
    TempFolder dir;
    for (bool enums : {false, true}) {
        SCOPED_TRACE(enums ? "with enumerations" : "without enumerations");
        const std::string ours = write_vcd(dir.file("ours.vcd"), enums, steps, 70);
        ASSERT_EQ(run_tool(vcd2fst, {dir.file("ours.vcd"), dir.file("ours.fst")}).status, 0);
        const ChildResult back = run_tool(fst2vcd, {dir.file("ours.fst")});
        ASSERT_EQ(back.status, 0);
        const Vcd original = parse_vcd(ours), converted = parse_vcd(back.out);
        EXPECT_EQ(effective_changes(converted, true), effective_changes(original));
        EXPECT_EQ(back.out.find("sled_3") != std::string::npos, enums);
    }
}

// A port bound to one element of a vector shows the same signal as that element: a change of it
// rewrites both the vector and the port, once each.
TEST(VcdWriter, SignalSharedByTwoVariablesWritesBoth) {
    uint8_t values[3] = {STD_0, STD_0, STD_U};
    rt::HierScope top;
    top.kind = rt::ScopeKind::top_architecture;
    top.name = "top";
    rt::HierVariable bus;
    bus.name = "bus";
    bus.is_vector = true;
    bus.left = 1;
    bus.right = 0;
    bus.signal_ids = {0, 1};
    bus.values = {&values[0], &values[1]};
    top.variables.push_back(bus);
    rt::HierScope child;
    child.name = "child";
    rt::HierVariable bit;
    bit.name = "bit";
    bit.is_port = true;
    bit.signal_ids = {1};
    bit.values = {&values[1]};
    child.variables.push_back(bit);
    top.children.push_back(child);

    TempFolder dir;
    auto writer = rt::make_vcd_writer({dir.file("shared.vcd"), false});
    writer->start(top, 3);
    values[1] = STD_1;
    values[2] = STD_1;
    const uint32_t changed[] = {2, 1};
    writer->record(10, changed);
    writer->finish(10);
    EXPECT_EQ(body_of(read_file(dir.file("shared.vcd"))), "#0\n$dumpvars\nb00 !\n0\"\n$end\n#10\nb01 !\n1\"\n");
}
