// The real model elaborated in-process: the runtime's tables of signals and processes, the
// package slots, the drivers and sensitivities.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel.h"
#include "rti_walk.h"

namespace {

// Elaborates the linked model once for the whole suite (its package flags are program-wide).
class Model : public testing::Test {
protected:
    // The elaboration call takes no kernel argument, so the kernel has to exist before it runs,
    // and end_elaboration closes the sequence once the model has registered its signals and
    // processes. All tests then share this one kernel.
    static void SetUpTestSuite() {
        kernel.emplace(rt::RunOptions{});
        __rt_ELABORATE();
        kernel->end_elaboration();
    }
    static void TearDownTestSuite() { kernel.reset(); }
    // Static because the suite-wide set-up is static and each test gets a fixture object of its
    // own. The optional delays construction until set-up and lets tear-down destroy the kernel
    // before the program exits.
    static std::optional<rt::Kernel> kernel;
};
std::optional<rt::Kernel> Model::kernel;

// The list adds up to 7 testbench signals, 3 of the inner block, 28 bits of count, 28 bits of
// count_int and 2 state signals, 68 in all. Its order matters, because the test compares whole
// vectors.
std::vector<std::string> expected_signals() {
    std::vector<std::string> v;
    for (const char *s : {"btn1", "btn2", "btn_n", "led1", "led2", "led3", "clk"})
        v.push_back(std::string(":lumivex_tb:") + s);
    for (const char *s : {"reset", "ce", "raz"})
        v.push_back(std::string(":lumivex_tb:lumivex_0:") + s);
    // Each vector element is a signal of its own, and the leftmost index is created first, so
    // count(27) comes before count(0).
    for (int i = 27; i >= 0; --i)
        v.push_back(":lumivex_tb:lumivex_0:count(" + std::to_string(i) + ")");
    for (int i = 27; i >= 0; --i)
        v.push_back(":lumivex_tb:lumivex_0:compteur_base0:count_int(" + std::to_string(i) + ")");
    v.push_back(":lumivex_tb:lumivex_0:me0:etat_cr");
    v.push_back(":lumivex_tb:lumivex_0:me0:etat_sv");
    return v;
}

TEST_F(Model, SixtyEightSignalsInCreationOrder) {
    std::vector<std::string> paths;
    for (const auto &s : kernel->signals())
        paths.push_back(kernel->signal_path(*s));
    EXPECT_EQ(paths, expected_signals());
}

// Nested instances register before the block that contains them: compteur_base0 and me0 come
// before lumivex_0's own P0, and the testbench's processes come last.
TEST_F(Model, SevenProcessesInRegistrationOrder) {
    std::vector<std::string> paths;
    for (const auto &p : kernel->processes())
        paths.push_back(kernel->process_path(*p));
    const std::vector<std::string> expected{
        ":lumivex_tb:lumivex_0:compteur_base0:P0", ":lumivex_tb:lumivex_0:compteur_base0:P1",
        ":lumivex_tb:lumivex_0:me0:P0",            ":lumivex_tb:lumivex_0:me0:P1",
        ":lumivex_tb:lumivex_0:P0",                ":lumivex_tb:clk_process",
        ":lumivex_tb:stimuli"};
    EXPECT_EQ(paths, expected);
}

TEST_F(Model, PackagesFillTheThreeSlotsInOrder) {
    std::vector<std::string> names;
    // The kernel keeps packages as pointers to the common record header. The cast to reach the
    // name holds only while every registered package is really a rtin_block_filename.
    for (const rti_common *p : kernel->packages())
        names.push_back(reinterpret_cast<const rtin_block_filename *>(p)->name);
    EXPECT_EQ(names, (std::vector<std::string>{"standard", "std_logic_1164", "numeric_std"}));
    // A second package step registers nothing.
    ieee__numeric_std__ELAB_BODY();
    ieee__std_logic_1164__ELAB_BODY();
    EXPECT_EQ(kernel->packages().size(), 3u);
}

TEST_F(Model, EveryDrivenSignalHasOneSourceFromItsOwner) {
    const auto &processes = kernel->processes();
    // An undriven signal is reported as "none", which also avoids indexing an empty list. Looking
    // at the first driver is enough because the loop below expects at most one per signal.
    auto owner = [&](const rt::Signal &s) {
        return s.drivers.empty() ? std::string("none") : kernel->process_path(*s.drivers[0].owner);
    };
    std::map<std::string, int> drivers_per_owner;
    for (const auto &s : kernel->signals()) {
        EXPECT_LE(s->drivers.size(), 1u) << kernel->signal_path(*s);
        EXPECT_EQ(s->resolver, nullptr) << kernel->signal_path(*s);  // single sources: not resolved
        ++drivers_per_owner[owner(*s)];
    }
    // The counts sum to 68, one entry per signal. Comparing whole maps also makes an unexpected
    // owner fail, not just a wrong count.
    const std::map<std::string, int> expected{
        {"none", 2},  // btn1, btn2
        {":lumivex_tb:lumivex_0:compteur_base0:P0", 28},
        {":lumivex_tb:lumivex_0:compteur_base0:P1", 28},
        {":lumivex_tb:lumivex_0:me0:P0", 1},
        {":lumivex_tb:lumivex_0:me0:P1", 6},
        {":lumivex_tb:lumivex_0:P0", 1},
        {":lumivex_tb:clk_process", 1},
        {":lumivex_tb:stimuli", 1}};
    EXPECT_EQ(drivers_per_owner, expected);
    EXPECT_EQ(processes.size(), 7u);
}

TEST_F(Model, SensitivitiesWakeTheRightProcesses) {
    // Turns the signal-to-readers links around into process-to-signals. The outer loop follows
    // creation order, so each process's list does too, which is why clk stands before reset below.
    std::map<std::string, std::vector<std::string>> readers;
    for (const auto &s : kernel->signals())
        for (const rt::Process *p : s->readers)
            readers[kernel->process_path(*p)].push_back(kernel->signal_path(*s));
    const std::string c = ":lumivex_tb:lumivex_0:";
    EXPECT_EQ(readers[c + "compteur_base0:P0"],
              (std::vector<std::string>{":lumivex_tb:clk", c + "reset"}));
    EXPECT_EQ(readers[c + "compteur_base0:P1"].size(), 28u);
    EXPECT_EQ(readers[c + "me0:P0"], (std::vector<std::string>{":lumivex_tb:clk", c + "reset"}));
    // An assertion that stops the test, since back() on an empty list would be undefined. The last
    // reader entry is etat_cr because it is created after all the counter bits.
    ASSERT_EQ(readers[c + "me0:P1"].size(), 29u);
    EXPECT_EQ(readers[c + "me0:P1"].back(), c + "me0:etat_cr");
    EXPECT_EQ(readers[c + "P0"], (std::vector<std::string>{":lumivex_tb:btn_n"}));
    // Uses count rather than the index operator, which would insert an empty entry. A process that
    // no signal lists as a reader has no key at all.
    EXPECT_EQ(readers.count(":lumivex_tb:clk_process"), 0u);
}

}  // namespace
