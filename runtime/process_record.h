// The runtime's process record: a body registered by the model with its instance record, and the
// kernel's scheduling state for it.
#pragma once

#include <cstdint>

#include "abi/rt_abi.h"

namespace rt {

struct Process {
    rt_process_body body = nullptr;      // called with instance; after a final wait, a body
                                         // that does nothing
    void *instance = nullptr;            // instance record given at registration
    const rtin_block *rti = nullptr;     // the process's type information record
    void *frame = nullptr;               // instance + the record's location
    uint32_t id = 0;                     // index in the kernel's process table
    // sensitized and waiting are adjacent: wait_timeout() tests both with one load.
    bool sensitized = false;             // runs to completion; may not wait
    bool waiting = false;                // in the queue of timed waits
    bool unqueued = true;                // not in the run queue of the current cycle (a 1 that
                                         // the update phase adds to the queue's end)
};

}  // namespace rt
