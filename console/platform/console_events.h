// The Windows console's control handler, which the program installs as it
// starts; declared for the test that hands it the events that no console of a
// test can send (the console closed, the user logging off, a shutdown).
#pragma once

namespace platform {

// Ctrl-C, Ctrl-Break, closing the console window, logging off or shutting
// down: the console gets back the echo that hide_typing took, if it did.
// Ctrl-C and Ctrl-Break then end the program with STATUS_CONTROL_C_EXIT, the
// status Windows' own handler gives (Wine's gives 0, which would tell a script
// that all went well); the other events are passed on (FALSE) to the next
// handler, by default the system's, which ends the process as it ends any
// console program. An event the process ignores never reaches the handler.
// Declared as BOOL WINAPI on_console_event(DWORD), in the types those stand
// for, so that this header needs no windows.h.
int __stdcall on_console_event(unsigned long event);

} // namespace platform
