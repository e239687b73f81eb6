// Ctrl-T's request for a status line, where the system has it as a signal of
// its own.

#include "signals_of_some_systems.h"

#include <csignal>

int status_request_signal()
{
    return SIGINFO;
}
