/*
 * Ignores SIGPIPE process-wide, with an empty mask, so writes return EPIPE instead.
 */
#include "tests/support/adapters/brokenpipe.h"

#include <csignal>

void ignoreBrokenPipes() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);
}
