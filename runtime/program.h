// The runtime's whole program, from the command line to the exit status, for any model: the
// real program passes the linked model's entry and flag string; tests pass fixture models.
#pragma once

#include "abi/rt_abi.h"

namespace rt {

struct ModelEntry {
    void (*elaborate)();      // builds the model (the model's __rt_ELABORATE)
    const char *flag_string;  // the model's __rt_flag_string
};

// Returns the exit status: 0 for a normal end (stop time included), 1 after a fatal error, 128 +
// the signal after an interrupt.
int program_main(int argc, const char *const *argv, const ModelEntry &model);

}  // namespace rt
