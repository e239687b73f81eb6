// A sandbox that refuses the program some calls, as a container's or a
// service manager's seccomp filter may: each refused call fails with EPERM,
// and everything else is allowed.
#pragma once

// For terminal_start::in_child, just before the program starts: each installs
// its filter, or ends the child with status 125 if it cannot.
void refuse_the_core_limit(); // setrlimit and prlimit64
void refuse_dumpability();    // prctl(PR_SET_DUMPABLE, ...)
void refuse_the_core_limit_and_dumpability();

// Whether a filter can be installed here at all: not under qemu-user, which
// refuses them (its own calls are the host's), nor on a processor whose
// calls this file does not know.
bool sandboxes_can_be_made();
