// Pobblewick: a cheeky little console companion. Arguments are ignored.

#include "command_loop.h"
#include "standard_streams.h"

int main()
{
    return run_on_standard_streams(run_command_loop);
}
