// The type-information walk: from the registered top architecture and its instance record down
// through every instance slot, to name instances, processes and signals and to build the
// hierarchy that waveform writers describe.
#pragma once

#include <string>

#include "abi/rt_abi.h"
#include "hierarchy.h"

namespace rt {

struct Signal;
struct Process;

struct TopInfo {
    const rti_common *architecture;  // the top architecture's record
    void *instance;                  // its instance record
};

// ":lumivex_tb" for the top instance record, ":lumivex_tb:lumivex_0:me0" further down, found by
// stepping up through the parent links.
std::string instance_path(const TopInfo &top, void *instance);

// The path of a signal for messages; a vector element gets its index: ":t:count(27)".
std::string signal_path(const TopInfo &top, const Signal &signal);
std::string process_path(const TopInfo &top, const Process &process);

// Every scope, port and signal of the model, in the order of the type information.
HierScope build_hierarchy(const TopInfo &top);

}  // namespace rt
