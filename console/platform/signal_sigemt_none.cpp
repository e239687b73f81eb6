// No emulator trap among the signals, as on Linux on most processors.

#include "signals_of_some_systems.h"

int emulator_trap_signal()
{
    return 0;
}
