// A small fixture model for the kernel's tests: three std_logic signals (clk, q, s) in one
// architecture "arch_fix" of the entity "fix", and processes whose behaviour each test picks.
// It is built through the same ABI operations that the compiled model uses.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "abi/rt_abi.h"

namespace fixture {

struct Record {
    const rti_common *arch;  // architecture reference
    void *parent;            // none: this is the top
    rt_signal *clk;          // signal clk
    uint8_t clk_value;
    rt_signal *q;            // signal q
    uint8_t q_value;
    rt_signal *s;            // signal s (unresolved unless a test asks otherwise)
    uint8_t s_value;
    int32_t clock_state;     // frame of the clock process: resumption state, driver byte
    uint8_t clock_driver;
    uint8_t copy_driver;     // frame of the copier: its driver byte of q
    uint8_t other_driver;    // frame of a third process
    uint8_t spare_driver;    // a second driver byte of the third process
};

extern const rtin_block_filename arch_rti;
extern const rtin_block clock_rti;
extern const rtin_block copy_rti;
extern const rtin_block other_rti;

// What a test elaborates: the hook receives the record after the three signals exist and
// registers the processes it needs.
struct Scenario {
    rt_resolver_e8 s_resolver = nullptr;                // resolution function of s
    std::function<void(Record &)> statements;          // registers processes
};

// The record of the fixture elaborated last.
Record &record();

struct Result {
    int status;            // exit status of the run
    std::string out;       // standard output
    std::string err;       // standard error
};

// Runs the runtime's whole program on the fixture with the given options (argv[0] "fix").
Result run(const Scenario &scenario, std::vector<std::string> args,
           const char *flag_string = "93iT-");

// Helpers for process bodies.
void assign(rt_signal *sig, uint8_t &driver, uint8_t value);

}  // namespace fixture
