// Looks into a running child process through /proc, as its parent may.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

// Why a test skips a scan of the program's memory: AddressSanitizer's shadow
// memory is too much to scan.
inline constexpr const char* too_much_to_scan =
    "AddressSanitizer maps terabytes of shadow memory, too much to scan; the release and "
    "clang builds scan the program's memory";

// Under qemu-user the process scanned is the emulator. A 32-bit program's
// memory is told apart from the emulator's (process_probe.cpp); a 64-bit
// one's is not, but for its stack (run_found_on_stack).
#ifdef POBBLEWICK_UNDER_EMULATOR
inline constexpr bool under_64_bit_emulator = sizeof(void*) == 8;
#else
inline constexpr bool under_64_bit_emulator = false;
#endif

// Checks condition until it holds, for a generous while at most; returns
// whether it does.
bool eventually(const std::function<bool()>& condition);

// Whether the process sleeps, waiting for input or output, now.
bool is_asleep(pid_t pid);

// How many times the process has gone to sleep so far, or 0 when that cannot
// be told: a read that waits and then gets its bytes counts once.
std::uint64_t sleeps_of(pid_t pid);

// Whether the process sleeps with no signal left to deliver to it: every
// signal sent to it before has been handled, and it waits again.
bool is_asleep_with_no_signal_pending(pid_t pid);

// Whether the process has ended (and waits to be reaped).
bool has_ended(pid_t pid);

// How many bytes wait in the pipe or terminal at fd, and how many a pipe
// can hold.
int bytes_waiting(int fd);
int pipe_capacity(int fd);

// Whether any of the process's writable memory holds the bytes.
bool memory_holds(pid_t pid, std::string_view bytes);

// Whether this process may read the other's memory: not when that one is not
// dumpable and this one is not root.
bool can_read_memory(pid_t pid);

// Where a run of eight bytes of secret, from any of its bytes, is anywhere in
// the process's writable memory, as text for a message, or empty when none
// is. Shorter runs would match by chance.
std::string run_found_in_memory(pid_t pid, std::string_view secret);

// The same on the stack of the program the process runs, where signal frames
// go: natively the process's own stack; under qemu-user the emulated
// program's, which the emulator maps apart from its own, and which is told by
// the environment at its top, of which environment_entry must be an entry
// ("NAME=value") that nothing else in the program holds.
std::string run_found_on_stack(pid_t pid, std::string_view secret,
                               std::string_view environment_entry);
