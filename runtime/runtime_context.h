// The state of one run of the runtime beside the kernel's tables: the secondary stack, the time
// resolution, the diagnostics' output state and the model's instance records. The kernel owns
// the context of its run and makes it current while it exists, so every run starts clean.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "stack2.h"
#include "time_resolution.h"

namespace rt {

/* One context is current at any time:
 *   1. while a kernel exists, the kernel's own; before (the command line, the flag string) and
 *      after, the start-up context, whose selections the next kernel takes over and clears;
 *   2. the instance records live as long as the context that allocated them. */
struct RuntimeContext {
    SecondaryStack stack2;                          // results of array functions
    TimeResolution resolution = femtosecond_resolution;  // unit of the model's time values
    bool output_failed = false;                     // a diagnostic line could not leave whole
    std::vector<std::unique_ptr<std::byte[]>> instance_records;  // from __rt_malloc0

    // Makes this context current, with what the start-up context selected so far.
    void begin_run();
    // Makes the start-up context current again.
    void end_run();
};

// Current before and after every run.
inline constinit RuntimeContext start_up_context;
// Never null.
inline constinit RuntimeContext *current_runtime_context = &start_up_context;

inline RuntimeContext &runtime_context() { return *current_runtime_context; }

inline void RuntimeContext::begin_run() {
    resolution = start_up_context.resolution;
    output_failed = start_up_context.output_failed;
    start_up_context.resolution = femtosecond_resolution;
    start_up_context.output_failed = false;
    current_runtime_context = this;
}

inline void RuntimeContext::end_run() { current_runtime_context = &start_up_context; }

// The stack of the running program, shared by every process.
inline SecondaryStack &stack2() { return runtime_context().stack2; }

}  // namespace rt
