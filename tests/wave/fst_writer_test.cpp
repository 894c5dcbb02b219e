// The FST writer, read back through GTKWave's fst2vcd: the same value changes at the same times
// as the VCD writer, the nine std_logic values kept, ports aliasing their actuals, vector ranges,
// and the enumeration table with the literal names.
#include <gtest/gtest.h>

#include <cctype>
#include <regex>
#include <string>
#include <vector>

#include "child_process.h"
#include "files.h"
#include "vcd_reader.h"
#include "wave/wave_writer.h"
#include "wave_fixture.h"

using namespace test_support;
using namespace wave_test;

namespace {

const std::vector<Step> mixed_run = {
    {0, bits(clk, "0") + bits(led, "L") + bits(cnt, "0000") + bits(count_int + 24, "0000")},
    {5, {}},
    {10, bits(clk, "1") + bits(hidden, "1") + bits(cnt + 3, "H")},
    {20, bits(clk, "0") + bits(count_int, "UX01ZWLH-0000000000000000000")},
    {30, {{state, 2}}},
    {40, bits(clk, "1") + bits(pair, "Z-") + bits(led, "W") + bits(cnt, "XUZ1")},
    {50, {{state, 1}}},
};

// Writes steps to path through the FST writer and returns fst2vcd's text of it.
std::string fst_as_vcd(const std::string &path, const std::vector<Step> &steps, int64_t end_time,
                       bool extensions = false) {
    Design design;
    auto writer = rt::make_fst_writer({path, false});
    drive(*writer, design, steps, end_time);
    std::vector<std::string> args{path};
    if (extensions)
        args.insert(args.begin(), "-e");
    const ChildResult read = run_tool(find_tool("fst2vcd"), args);
    EXPECT_EQ(read.status, 0) << read.err;
    return read.out;
}

std::vector<NamedChange> without_state(std::vector<NamedChange> changes) {
    std::erase_if(changes, [](const NamedChange &change) { return change.name == "tb.dut.state"; });
    return changes;
}

class FstWriterTest : public testing::Test {
protected:
    void SetUp() override {
        if (find_tool("fst2vcd").empty())
            GTEST_SKIP() << "fst2vcd not installed";
    }
    TempFolder dir;  // files of one test
};

}  // namespace

TEST_F(FstWriterTest, SameChangesAsTheVcdAtTheSameTimes) {
    struct Case {
        const char *name;
        std::vector<Step> steps;
        int64_t end_time;
    };
    const Case cases[] = {
        {"all values, aliases, empty steps", mixed_run, 60},
        {"long run", counting_run(30000), 30000 * 1000 + 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Design design;
        auto vcd_writer = rt::make_vcd_writer({dir.file("same.vcd"), false});
        drive(*vcd_writer, design, c.steps, c.end_time);
        const Vcd vcd = parse_vcd(read_file(dir.file("same.vcd")));
        const Vcd fst = parse_vcd(fst_as_vcd(dir.file("same.fst"), c.steps, c.end_time));
        const std::vector<NamedChange> expected = effective_changes(vcd);
        const std::vector<NamedChange> got = without_state(effective_changes(fst, true));
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_TRUE(got == expected);
        ASSERT_FALSE(fst.times.empty());
        EXPECT_EQ(fst.times.back(), c.end_time);
    }
}

TEST_F(FstWriterTest, KeepsTheNineValues) {
    const Vcd fst = parse_vcd(fst_as_vcd(dir.file("nine.fst"), mixed_run, 60));
    std::map<std::string, std::vector<std::pair<int64_t, std::string>>> history;
    for (const NamedChange &change : effective_changes(fst))
        history[change.name].push_back({change.time, change.value});
    // btn1 is never driven: it keeps 'U' from the start. Scalars read back in lower case.
    ASSERT_EQ(history["tb.btn1"].size(), 1u);
    EXPECT_EQ(std::toupper(static_cast<unsigned char>(history["tb.btn1"][0].second[0])), 'U');
    const std::vector<std::pair<int64_t, std::string>> led = {{0, "l"}, {40, "w"}};
    std::vector<std::pair<int64_t, std::string>> got_led = history["tb.led"];
    for (auto &entry : got_led)
        entry.second[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(entry.second[0])));
    EXPECT_EQ(got_led, led);
    const std::vector<std::pair<int64_t, std::string>> count_int = {
        {0, "UUUUUUUUUUUUUUUUUUUUUUUU0000"}, {20, "UX01ZWLH-0000000000000000000"}};
    EXPECT_EQ(history["tb.dut.count_int"], count_int);
    const std::vector<std::pair<int64_t, std::string>> cnt = {{0, "0000"}, {10, "000H"}, {40, "XUZ1"}};
    EXPECT_EQ(history["tb.cnt"], cnt);
    const std::vector<std::pair<int64_t, std::string>> pair_values = {{0, "UU"}, {40, "Z-"}};
    EXPECT_EQ(history["tb.dut.sub.pair"], pair_values);
}

TEST_F(FstWriterTest, DescribesScopesRangesAndAliases) {
    const std::string text = fst_as_vcd(dir.file("tree.fst"), mixed_run, 60);
    const Vcd fst = parse_vcd(text);
    // A port and its actual are one variable of the file, under both names.
    std::vector<std::vector<std::string>> shared;
    for (const auto &[code, names] : fst.paths_by_code)
        if (names.size() > 1)
            shared.push_back(names);
    const std::vector<std::vector<std::string>> expected = {
        {"tb.clk", "tb.dut.clk"}, {"tb.led", "tb.dut.led"}, {"tb.cnt", "tb.dut.cnt"}};
    EXPECT_EQ(shared.size(), expected.size());
    for (const auto &names : expected)
        EXPECT_NE(std::find(shared.begin(), shared.end(), names), shared.end()) << names[0];
    // Every variable, vectors with their range, scopes nested as in the design.
    for (const char *pattern : {R"(\$var \S+ 4 \S+ cnt \[3:0\] \$end)", R"(\$var \S+ 28 \S+ count_int \[27:0\] \$end)",
                                R"(\$var \S+ 2 \S+ pair \[0:1\] \$end)", R"(\$var \S+ 1 \S+ btn1 \$end)",
                                R"(\$scope \S+ tb \$end)", R"(\$scope \S+ dut \$end)", R"(\$scope \S+ sub \$end)"})
        EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << pattern;
    std::size_t variables = 0;
    for (const auto &[code, names] : fst.paths_by_code)
        variables += names.size();
    EXPECT_EQ(variables, 10u);  // state included: FST always records enumerations
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(\$timescale\s+1fs\s+\$end)")));
}

TEST_F(FstWriterTest, EnumerationAndTypesCarryTheirNames) {
    const std::string text = fst_as_vcd(dir.file("enum.fst"), mixed_run, 60, true);
    // The table lists the names and the code of each, in position order.
    EXPECT_NE(text.find("state_t 4 init led_1 led_2 led_3 00 01 10 11"), std::string::npos) << text;
    // Each variable carries its declared type (a VHDL signal of data type unsigned: 1024 + 8).
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(misc 02 unsigned 1032 \$end\n\$var \S+ 28 \S+ count_int )")))
        << text;
    const Vcd fst = parse_vcd(text);
    std::vector<std::pair<int64_t, std::string>> state;
    for (const NamedChange &change : effective_changes(fst))
        if (change.name == "tb.dut.state")
            state.push_back({change.time, change.value});
    const std::vector<std::pair<int64_t, std::string>> expected = {{0, "00"}, {30, "10"}, {50, "01"}};
    EXPECT_EQ(state, expected);
}
