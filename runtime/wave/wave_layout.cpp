// Flattens the design hierarchy into the order in which waveform files describe it, finds the
// variables that alias another (ports and their actuals), and maps signal ids to traces.
#include "wave/wave_layout.h"

#include <cassert>
#include <map>

namespace rt {

namespace {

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

SignalTraceMap build_signal_trace_map(const WaveLayout &layout, uint32_t signal_count) {
    // Counting pass, then placement: one flat array, no per-signal allocation. A trace lists a
    // signal id once even if the id repeats within it.
    SignalTraceMap map;
    map.first.assign(static_cast<std::size_t>(signal_count) + 1, 0);
    std::vector<uint32_t> last_trace(signal_count, UINT32_MAX);
    for (uint32_t trace = 0; trace < layout.traces.size(); ++trace) {
        for (uint32_t id : layout.traces[trace]->signal_ids) {
            assert(id < signal_count);
            if (last_trace[id] != trace) {
                last_trace[id] = trace;
                ++map.first[id + 1];
            }
        }
    }
    for (uint32_t id = 0; id < signal_count; ++id)
        map.first[id + 1] += map.first[id];
    map.trace_of.resize(map.first[signal_count]);
    std::vector<uint32_t> next(map.first.begin(), map.first.end() - 1);
    last_trace.assign(signal_count, UINT32_MAX);
    for (uint32_t trace = 0; trace < layout.traces.size(); ++trace) {
        for (uint32_t id : layout.traces[trace]->signal_ids) {
            if (last_trace[id] != trace) {
                last_trace[id] = trace;
                map.trace_of[next[id]++] = trace;
            }
        }
    }
    return map;
}

}  // namespace rt
