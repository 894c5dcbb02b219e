// The program's entry: the runtime does everything, the model is linked in.
#include "rt_abi.h"

int main(int argc, char **argv) { return rt_main(argc, argv); }
