// Systems whose core limit alone decides whether a process writes a core.

#include "dumpable.h"

bool dumpable::stop()
{
    return false;
}

void dumpable::allow_again() {}

bool dumpable::cores_stopped(bool limit_lowered)
{
    return limit_lowered;
}
