// The few things the console does differently on each system: moving bytes
// through standard input, output and error, and hiding what is typed at a
// terminal. One source file per system implements them (platform_posix.cpp,
// ...); everything else in the console is the same everywhere.
#pragma once

#include <cstddef>

namespace platform {

// Whether standard input is a terminal (a console) that the user types at.
// Makes no terminal call when standard input plainly is not one.
bool input_is_terminal();

// Reads at most size bytes of standard input into buffer, waiting until some
// are there. Returns how many were read, or 0 when the input has ended or can
// no longer be read, which callers take as final. Returns
// continued_while_waiting instead, having read nothing, when typing is hidden,
// the program was stopped while this call waited and has been continued with
// typing hidden again, and standard output is a terminal: the caller writes
// its prompt again and reads on. Systems without job control never return it.
std::size_t read_input(char* buffer, std::size_t size);
inline constexpr std::size_t continued_while_waiting = static_cast<std::size_t>(-1);

// Writes all size bytes to standard output, waiting while it is not ready.
// Returns nullptr, or the reason, in words, when they cannot all be written.
const char* write_output(const char* data, std::size_t size);

// Ends the program at once with status 1, without flushing anything, having
// put the terminal back as show_typing does and written the message to
// standard error as well as it can (there is nobody to tell if that fails too).
[[noreturn]] void end_with_error(const char* message, std::size_t size);

// Between hide_typing and show_typing, the terminal on standard input does not
// echo what is typed; line editing and Ctrl-C still work, and nothing typed
// ahead is lost. The terminal is put back as it was by show_typing, and also
// if the program is ended by any signal that can be caught, or stopped,
// meanwhile; after any stop, typing is hidden again when the program is
// continued. Only called when input_is_terminal(); show_typing does nothing
// unless typing is hidden.
void hide_typing();
void show_typing();

// Between stop_core_dumps and allow_core_dumps, a program that crashes or is
// ended by a signal writes no image of its memory, where it could leave a
// secret: the soft limit on core dumps is 0, and on Linux the process is not
// dumpable, which also stops a core pattern that pipes to a program and keeps
// other processes of the user from reading its memory. Where that is not
// enough (on Linux, the process stays dumpable, since the limit does not bind
// a core pattern that pipes to a program; elsewhere, the limit cannot be
// lowered), a signal that would write an image ends the program by SIGKILL
// instead. Systems that write no such images do nothing.
void stop_core_dumps();
void allow_core_dumps();

} // namespace platform
