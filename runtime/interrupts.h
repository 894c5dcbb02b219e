// Interrupted runs: SIGINT, SIGTERM and SIGHUP only raise a flag, which the simulation cycle reads
// at the end of each cycle, so the run stops cleanly and every waveform file is completed. The
// handlers are installed without SA_RESTART: an open, read or write blocked on a pipe or FIFO
// returns EINTR, and the caller gives it up (Interrupted, or an abandoned write).
#pragma once

#include <csignal>

namespace rt {

// The signal received (SIGINT, SIGTERM or SIGHUP), or 0. Written only by the handler.
extern volatile std::sig_atomic_t interrupt_signal;

// Thrown when an interrupt ends a blocked open or read before the run; the program then prints
// the interrupt's message and ends with 128 + the signal. Not derived from std::exception.
struct Interrupted {};

// Installs the handlers for SIGINT, SIGTERM and SIGHUP, and ignores SIGPIPE so that a write to a
// closed pipe fails with EPIPE instead of killing the program without a message.
void install_interrupt_handlers();

inline bool interrupt_requested() { return interrupt_signal != 0; }

}  // namespace rt
