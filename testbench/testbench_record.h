// Instance record of the testbench lumivex_tb, architecture arch_lumivex_tb: the root of the
// model's instance tree, allocated by the elaboration entry.
#ifndef LUMIVEX_TESTBENCH_RECORD_H
#define LUMIVEX_TESTBENCH_RECORD_H

#include "../circuit/instantiation.h"
#include "../circuit/model_signals.h"

#include <cstddef>
#include <type_traits>

namespace model {

struct TestbenchRecord {
    // Frame of a process with timed waits.
    struct WaitFrame {
        int32_t state;   // where the next call resumes; 0 at the top of the process
        uint8_t driver;  // the process's one direct driver
    };

    rt_instance_header header;  // architecture reference; the parent link stays null
    ScalarSignal btn1;      // never driven
    ScalarSignal btn2;      // never driven
    ScalarSignal btn_n;     // driven by stimuli
    ScalarSignal led1;      // driven by the circuit
    ScalarSignal led2;      // driven by the circuit
    ScalarSignal led3;      // driven by the circuit
    ScalarSignal clk;       // driven by clk_process
    rt_time clk_period;     // constant, femtoseconds
    rt_instance_slot lumivex_0; // the circuit instance
    WaitFrame clk_process;  // frame of clk_process: state, driver of clk
    WaitFrame stimuli;      // frame of stimuli: state, driver of btn_n
};

static_assert(std::is_standard_layout_v<TestbenchRecord>);
static_assert(offsetof(TestbenchRecord, header) == 0);
static_assert(offsetof(TestbenchRecord::WaitFrame, state) == 0);

}  // namespace model

#endif
