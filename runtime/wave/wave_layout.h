// The hierarchy as every waveform file describes it: scopes and variables in file order, each
// variable either the first description of its signals (a trace) or an alias of an earlier one;
// and the change tracking that every writer shares: which traces a time step has changed.
#pragma once

#include <cassert>
#include <cstdint>
#include <span>
#include <vector>

#include "hierarchy.h"

namespace rt {

enum class LayoutItemKind : uint8_t { scope_begin, variable, scope_end };

struct LayoutItem {
    LayoutItemKind kind;                    // what this item opens, describes or closes
    const HierScope *scope = nullptr;       // scope_begin: the scope opened
    const HierVariable *variable = nullptr; // variable: the variable described
    uint32_t trace = 0;                     // variable: index of its trace
    bool alias = false;                     // variable: an earlier variable has the same signals
};

// Pointers into the tree given to build_wave_layout: valid as long as that tree is.
struct WaveLayout {
    std::vector<LayoutItem> items;          // scopes depth first, ports then signals in each
    std::vector<const HierVariable *> traces;  // per trace, the variable that described it first
};

// A port names its actual's signals: a variable whose list of signal ids equals an earlier one's
// becomes an alias of that trace (same identifier code, values written once). Enumeration
// variables are left out unless include_enums; so are variables that a writer cannot show
// (no signals, or arrays of enumeration elements).
WaveLayout build_wave_layout(const HierScope &top, bool include_enums);

// The value bytes of one trace, as every writer reads them.
struct TraceValues {
    const uint8_t *const *values;           // value bytes, left element first
    uint32_t width;                         // number of elements
    bool contiguous;                        // the bytes lie side by side, left element first
};

// What the writers share between time steps: each trace's value bytes, and which traces the
// signals changed in a step touch. A writer keeps only how it spells a value and its own data
// per trace, indexed by the same trace numbers.
//   1. m_signal_trace[s] is the one trace that contains signal s (the usual case, found without
//      a search), no_trace, or several | offset: m_shared[offset] is the number of traces that
//      contain s, and their indices follow it in increasing order.
//   2. Trace k is in the current dirty list if and only if m_listed[k] == m_step: a new step
//      starts a new stamp, so no pass clears the previous step's marks.
class ChangeTracker {
public:
    ChangeTracker() = default;
    // Pointers into the tree given to build_wave_layout stay in use: it must outlive the tracker.
    // Every signal id of the layout must be below signal_count.
    ChangeTracker(const WaveLayout &layout, uint32_t signal_count);

    uint32_t trace_count() const { return static_cast<uint32_t>(m_traces.size()); }
    const TraceValues &trace(uint32_t index) const { return m_traces[index]; }

    // The traces that contain a signal of changed, each once (however often its signals appear),
    // in the order of their first signal in changed, a signal's traces in increasing order.
    // Valid until the next call. Allocates nothing.
    std::span<const uint32_t> dirty_traces(std::span<const uint32_t> changed);

private:
    static constexpr uint32_t several = 0x80000000u;   // flag of an m_signal_trace entry
    static constexpr uint32_t no_trace = 0xffffffffu;  // a signal that no trace shows

    uint32_t *list_shared(uint32_t entry, uint32_t step, uint32_t *end);
    void restart_stamps();

    std::vector<TraceValues> m_traces;      // per trace, pointing into m_values
    std::vector<const uint8_t *> m_values;  // value bytes of all traces, trace after trace
    std::vector<uint32_t> m_signal_trace;   // per signal id: its trace, no_trace or several | offset
    std::vector<uint32_t> m_shared;         // counts and trace lists of signals in several traces
    std::vector<uint32_t> m_listed;         // per trace: stamp of the last step that listed it
    std::vector<uint32_t> m_dirty;          // the current step's traces; size = trace count
    uint32_t m_step = 0;                    // stamp of the current step
};

inline std::span<const uint32_t> ChangeTracker::dirty_traces(std::span<const uint32_t> changed) {
    if (++m_step == 0)
        restart_stamps();
    const uint32_t step = m_step;
    const uint32_t *signal_trace = m_signal_trace.data();
    uint32_t *listed = m_listed.data();
    uint32_t *const first = m_dirty.data();
    uint32_t *end = first;
    for (uint32_t id : changed) {
        assert(id < m_signal_trace.size());
        const uint32_t entry = signal_trace[id];
        if (entry < several) {
            if (listed[entry] != step) {
                listed[entry] = step;
                *end++ = entry;
            }
        } else if (entry != no_trace) {
            end = list_shared(entry, step, end);
        }
    }
    return {first, end};
}

}  // namespace rt
