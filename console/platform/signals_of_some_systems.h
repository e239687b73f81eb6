// Signals that some POSIX systems have and others have not, which the hidden
// entry must tell from the rest. Each is 0 where this system has no such
// signal: CMake builds, for each, the file that names it where <signal.h> has
// it, and the one that says 0 elsewhere.
#pragma once

// Ctrl-T's request for a status line, on the BSDs (SIGINFO): ignored by
// default. (Linux on Alpha names SIGPWR so, which ends a program: there it
// is 0.)
int status_request_signal();

// The emulator trap, on the BSDs and on Linux on MIPS, SPARC and Alpha
// (SIGEMT): its default action writes a core dump.
int emulator_trap_signal();
