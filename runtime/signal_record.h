// The runtime's signal record: the leading fields that the model reads (rt_signal), then the
// kernel's bookkeeping: what the update phase reads first, then drivers and the naming context.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "abi/rt_abi.h"

namespace rt {

struct Process;

// A direct driver: one byte in the owning process's frame.
struct Driver {
    const uint8_t *byte;   // the driver byte, read at each update after a reported assignment
    Process *owner;        // the process that writes it
    uint8_t initial;       // the byte's content when the driver was added
};

// The processes that an event resumes: a null-terminated array, read with a range-for. The end
// test is then one load of the entry that it reaches anyway.
struct ReaderList {
    struct End {};
    static constexpr Process *const none[1] = {nullptr};

    Process *const *first = none;        // the first reader; the array ends with a null entry

    Process *const *begin() const { return first; }
    End end() const { return {}; }
};

inline bool operator!=(Process *const *reader, ReaderList::End) { return *reader != nullptr; }

struct Signal {
    rt_signal head;                      // read by the model: must stay the first member
    // Read by the update phase.
    // The byte that the update reads as the driving value: the driver's byte of a signal with
    // one source, the signal's own driving value without one, and for a resolved signal its
    // current value, so that its update takes the path of no event, where it is resolved.
    const uint8_t *driver = nullptr;
    ReaderList readers;                  // processes resumed by an event, in registration order;
                                         // set by end_elaboration() (one array for all signals)
    uint32_t id = 0;                     // index in the kernel's signal table
    bool unassigned = true;              // not in the list of signals assigned in this cycle
                                         // (a 1 that a report adds to the list's end)
    uint32_t wave_step = 0;              // equals the kernel's step stamp: listed in the
                                         // waveform changes of this time step
    // Read for resolved signals, messages and the elaboration only.
    rt_resolver_e8 resolver = nullptr;   // null for unresolved (or single-source) signals
    void *resolver_instance = nullptr;   // passed back to the resolver
    std::vector<Driver> drivers;         // one per source; usually exactly one
    std::vector<Process *> sensitive;    // the readers while the elaboration adds them
    const rtin_object *rti = nullptr;    // the record named before the creation
    void *instance = nullptr;            // instance record of the declaring unit
    uint32_t element = 0;                // element position within the named object

    uint8_t &value() { return *static_cast<uint8_t *>(head.value_ptr); }
};

static_assert(std::is_standard_layout_v<Signal>, "a handle must convert to its Signal");
static_assert(offsetof(Signal, head) == 0, "the model's fields come first");
// The update phase clears both flags with one two-byte store.
static_assert(offsetof(rt_signal, active) == offsetof(rt_signal, event) + 1);

inline Signal *to_signal(rt_signal *handle) { return reinterpret_cast<Signal *>(handle); }
inline const Signal *to_signal(const rt_signal *handle) {
    return reinterpret_cast<const Signal *>(handle);
}

}  // namespace rt
