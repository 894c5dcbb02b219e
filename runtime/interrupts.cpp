// The signal handlers: no allocation and no I/O, only the flag.
#include "interrupts.h"

#include <initializer_list>

namespace rt {

volatile std::sig_atomic_t interrupt_signal = 0;

namespace {

extern "C" void on_interrupt(int signo) { interrupt_signal = signo; }

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocked system call returns EINTR
    for (const int signo : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signo, &action, nullptr);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace rt
