// The hierarchy as every waveform file describes it: scopes and variables in file order, each
// variable either the first description of its signals (a trace) or an alias of an earlier one.
#pragma once

#include <cstdint>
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

// Maps each signal id to the traces that contain it: the traces of signal id s are
// trace_of[first[s]] .. trace_of[first[s + 1] - 1]. Ids must be below signal_count.
struct SignalTraceMap {
    std::vector<uint32_t> first;            // signal_count + 1 offsets into trace_of
    std::vector<uint32_t> trace_of;         // trace indices, grouped by signal id
};

SignalTraceMap build_signal_trace_map(const WaveLayout &layout, uint32_t signal_count);

}  // namespace rt
