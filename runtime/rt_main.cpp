// The program entry of the runtime, bound to the linked model by its two link-time names.
#include "abi/rt_abi.h"
#include "program.h"

extern "C" int rt_main(int argc, char **argv) {
    return rt::program_main(argc, argv, rt::ModelEntry{__rt_ELABORATE, __rt_flag_string});
}
