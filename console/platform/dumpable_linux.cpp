// Linux's setting for whether a process is dumpable.

#include "dumpable.h"

#include <sys/prctl.h>

bool dumpable::stop()
{
    return prctl(PR_GET_DUMPABLE) == 1 && prctl(PR_SET_DUMPABLE, 0) == 0;
}

void dumpable::allow_again()
{
    prctl(PR_SET_DUMPABLE, 1);
}

// The limit does not bind a core pattern that pipes to a program, and a
// sandbox may refuse to change it: only a process that is not dumpable surely
// writes no core.
bool dumpable::cores_stopped(bool)
{
    return prctl(PR_GET_DUMPABLE) == 0;
}
