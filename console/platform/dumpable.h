// Whether a process may write a core dump, where the system decides that
// apart from the core limit: Linux's setting for it (prctl's PR_SET_DUMPABLE),
// which the limit does not override for a core pattern that pipes to a
// program (core(5)), and which also keeps every other process of the user
// from attaching to the program or reading its memory. Elsewhere the limit
// alone decides. One file per kind of system (dumpable_linux.cpp,
// dumpable_elsewhere.cpp); CMake picks it.
#pragma once

namespace dumpable {

// Makes the process not dumpable where the system has the setting. Returns
// whether it changed the setting, so that allow_again is owed.
bool stop();

// Undoes stop.
void allow_again();

// Whether no core dump can be written now: on Linux, whether the process is
// not dumpable; elsewhere, whether the core limit is lowered (limit_lowered).
bool cores_stopped(bool limit_lowered);

} // namespace dumpable
