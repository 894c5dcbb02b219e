// Flattens the design hierarchy into the order in which waveform files describe it, finds the
// variables that alias another (ports and their actuals), and tracks which traces the signals
// changed in a time step touch.
#include "wave/wave_layout.h"

#include <algorithm>
#include <cassert>
#include <map>

namespace rt {

namespace {

// True when the value bytes lie side by side, left element first.
bool values_contiguous(const std::vector<const uint8_t *> &values) {
    for (std::size_t k = 1; k < values.size(); ++k)
        if (values[k] != values[0] + k)
            return false;
    return true;
}

bool recordable(const HierVariable &variable, bool include_enums) {
    if (variable.signal_ids.empty())
        return false;
    assert(variable.values.size() == variable.signal_ids.size());
    if (variable.kind == ValueKind::enumeration)
        return include_enums && !variable.is_vector && variable.enum_type != nullptr;
    return true;
}

struct LayoutBuilder {
    bool include_enums;                                  // --vcd-enums, or always for FST
    WaveLayout layout;                                   // being filled
    std::map<std::vector<uint32_t>, uint32_t> trace_of;  // signal ids -> trace described first

    void add_scope(const HierScope &scope) {
        layout.items.push_back({LayoutItemKind::scope_begin, &scope, nullptr, 0, false});
        for (const HierVariable &variable : scope.variables) {
            if (!recordable(variable, include_enums))
                continue;
            const auto [found, inserted] =
                trace_of.try_emplace(variable.signal_ids, static_cast<uint32_t>(layout.traces.size()));
            if (inserted)
                layout.traces.push_back(&variable);
            layout.items.push_back(
                {LayoutItemKind::variable, nullptr, &variable, found->second, !inserted});
        }
        for (const HierScope &child : scope.children)
            add_scope(child);
        layout.items.push_back({LayoutItemKind::scope_end, &scope, nullptr, 0, false});
    }
};

}  // namespace

WaveLayout build_wave_layout(const HierScope &top, bool include_enums) {
    LayoutBuilder builder{include_enums, {}, {}};
    builder.add_scope(top);
    return std::move(builder.layout);
}

ChangeTracker::ChangeTracker(const WaveLayout &layout, uint32_t signal_count) {
    const auto trace_count = static_cast<uint32_t>(layout.traces.size());
    assert(trace_count < several);
    std::size_t value_count = 0;
    for (const HierVariable *variable : layout.traces)
        value_count += variable->values.size();
    m_values.reserve(value_count);  // the traces point into it: it never reallocates
    m_traces.reserve(trace_count);
    for (const HierVariable *variable : layout.traces) {
        const auto &values = variable->values;
        m_traces.push_back({m_values.data() + m_values.size(), static_cast<uint32_t>(values.size()),
                            values_contiguous(values)});
        m_values.insert(m_values.end(), values.begin(), values.end());
    }

    // Each signal's traces in increasing order, each once even if an id repeats within a trace.
    std::vector<std::vector<uint32_t>> traces_of(signal_count);
    for (uint32_t trace = 0; trace < trace_count; ++trace) {
        for (uint32_t id : layout.traces[trace]->signal_ids) {
            assert(id < signal_count);
            if (traces_of[id].empty() || traces_of[id].back() != trace)
                traces_of[id].push_back(trace);
        }
    }
    m_signal_trace.assign(signal_count, no_trace);
    for (uint32_t id = 0; id < signal_count; ++id) {
        const std::vector<uint32_t> &traces = traces_of[id];
        if (traces.size() == 1) {
            m_signal_trace[id] = traces[0];
        } else if (traces.size() > 1) {
            m_signal_trace[id] = several | static_cast<uint32_t>(m_shared.size());
            m_shared.push_back(static_cast<uint32_t>(traces.size()));
            m_shared.insert(m_shared.end(), traces.begin(), traces.end());
        }
    }
    assert(m_shared.size() < several);
    m_listed.assign(trace_count, 0);
    m_dirty.assign(trace_count, 0);
}

uint32_t *ChangeTracker::list_shared(uint32_t entry, uint32_t step, uint32_t *end) {
    const uint32_t *traces = m_shared.data() + (entry & ~several);
    const uint32_t count = *traces++;
    for (uint32_t k = 0; k < count; ++k) {
        if (m_listed[traces[k]] != step) {
            m_listed[traces[k]] = step;
            *end++ = traces[k];
        }
    }
    return end;
}

// After 2^32 - 1 steps the stamps wrap: stamp 0 marks nothing listed again.
void ChangeTracker::restart_stamps() {
    std::fill(m_listed.begin(), m_listed.end(), 0);
    m_step = 1;
}

}  // namespace rt
