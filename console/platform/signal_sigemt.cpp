// The emulator trap, where the system has that signal.

#include "signals_of_some_systems.h"

#include <csignal>

int emulator_trap_signal()
{
    return SIGEMT;
}
