// Interrupted runs: SIGINT and SIGTERM only raise a flag, which the simulation cycle reads at the
// end of each cycle, so the run stops cleanly and every waveform file is completed.
#pragma once

#include <csignal>

namespace rt {

// The signal received (SIGINT or SIGTERM), or 0. Written only by the handler.
extern volatile std::sig_atomic_t interrupt_signal;

// Installs the handlers for SIGINT and SIGTERM, and ignores SIGPIPE so that a write to a closed
// pipe fails with EPIPE instead of killing the program without a message.
void install_interrupt_handlers();

inline bool interrupt_requested() { return interrupt_signal != 0; }

}  // namespace rt
