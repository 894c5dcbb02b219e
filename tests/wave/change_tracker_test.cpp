// The change tracking that the waveform writers share: which traces the signals changed in a
// time step touch, each listed once, and how a trace's value bytes are laid out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "wave/wave_layout.h"
#include "wave_fixture.h"

using namespace wave_test;

namespace {

std::vector<uint32_t> dirty(rt::ChangeTracker &tracker, const std::vector<uint32_t> &changed) {
    const std::span<const uint32_t> traces = tracker.dirty_traces(changed);
    return {traces.begin(), traces.end()};
}

}  // namespace

// One tracker through consecutive steps: every step lists its traces afresh.
TEST(ChangeTracker, ListsEachChangedTraceOncePerStep) {
    Design design;
    const rt::WaveLayout layout = rt::build_wave_layout(design.top, true);
    // Traces in file order: clk, btn1, led, cnt, count_int, state, pair (the ports alias).
    enum : uint32_t { clk_trace, btn1_trace, led_trace, cnt_trace, count_trace, state_trace, pair_trace };
    ASSERT_EQ(layout.traces.size(), 7u);
    rt::ChangeTracker tracker(layout, signal_count);
    struct Case {
        const char *name;
        std::vector<uint32_t> changed;
        std::vector<uint32_t> traces;  // in the order of their first changed signal
    };
    const Case cases[] = {
        {"a port and its actual are one trace", {clk}, {clk_trace}},
        {"listed again in the next step", {clk}, {clk_trace}},
        {"one signal twice in a step", {led, led}, {led_trace}},
        {"several elements of vectors", {count_int + 3, count_int, cnt + 1, count_int + 27},
         {count_trace, cnt_trace}},
        {"a signal that no trace shows", {hidden}, {}},
        {"nothing changed", {}, {}},
        {"every kind at once", {state, pair + 1, btn1, pair, clk, state},
         {state_trace, pair_trace, btn1_trace, clk_trace}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dirty(tracker, c.changed), c.traces);
    }
}

// A signal in two traces (a port bound to one element of a vector) lists both; an id repeated
// within one variable counts once; value bytes out of order are not contiguous.
TEST(ChangeTracker, SignalInSeveralTracesAndScatteredValues) {
    uint8_t values[3] = {STD_0, STD_1, STD_U};
    rt::HierScope top;
    top.kind = rt::ScopeKind::top_architecture;
    top.name = "top";
    const auto add = [&top](const char *name, std::vector<uint32_t> ids, std::vector<const uint8_t *> bytes) {
        rt::HierVariable v;
        v.name = name;
        v.is_vector = ids.size() > 1;
        v.signal_ids = std::move(ids);
        v.values = std::move(bytes);
        top.variables.push_back(std::move(v));
    };
    add("bus", {0, 1}, {&values[0], &values[1]});
    add("bit", {1}, {&values[1]});
    add("twice", {2, 2}, {&values[2], &values[2]});
    add("reversed", {1, 0}, {&values[1], &values[0]});
    const rt::WaveLayout layout = rt::build_wave_layout(top, false);
    ASSERT_EQ(layout.traces.size(), 4u);
    rt::ChangeTracker tracker(layout, 3);

    EXPECT_EQ(dirty(tracker, {2}), (std::vector<uint32_t>{2}));
    EXPECT_EQ(dirty(tracker, {1, 0, 2}), (std::vector<uint32_t>{0, 1, 3, 2}));
    EXPECT_EQ(dirty(tracker, {0}), (std::vector<uint32_t>{0, 3}));

    struct Layout {
        uint32_t width;
        bool contiguous;
        const uint8_t *first;  // the left element's byte
    };
    const Layout expected[] = {
        {2, true, &values[0]}, {1, true, &values[1]}, {2, false, &values[2]}, {2, false, &values[1]}};
    for (uint32_t trace = 0; trace < 4; ++trace) {
        SCOPED_TRACE("trace " + std::to_string(trace));
        EXPECT_EQ(tracker.trace(trace).width, expected[trace].width);
        EXPECT_EQ(tracker.trace(trace).contiguous, expected[trace].contiguous);
        EXPECT_EQ(tracker.trace(trace).values[0], expected[trace].first);
    }
}
