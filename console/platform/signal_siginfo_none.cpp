// No request for a status line among the signals, as on Linux.

#include "signals_of_some_systems.h"

int status_request_signal()
{
    return 0;
}
