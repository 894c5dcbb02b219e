// The library records std and ieee, which the model defines in the real program; the standard
// packages' records name them as their parents.
#include "abi/rt_abi.h"

extern "C" const rtin_library std__RTI = {{RTIK_LIBRARY, 0, 0, 0}, "std"};
extern "C" const rtin_library ieee__RTI = {{RTIK_LIBRARY, 1, 0, 0}, "ieee"};
