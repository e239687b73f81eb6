// Looks into a running child process through /proc, as its parent may.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>

// Checks condition until it holds, for a generous while at most; returns
// whether it does.
bool eventually(const std::function<bool()>& condition);

// Whether the process sleeps, waiting for input or output, now.
bool is_asleep(pid_t pid);

// Whether the process sleeps with no signal left to deliver to it: every
// signal sent to it before has been handled, and it waits again.
bool is_asleep_with_no_signal_pending(pid_t pid);

// Whether the process has ended (and waits to be reaped).
bool has_ended(pid_t pid);

// Whether any of the process's writable memory holds the bytes.
bool memory_holds(pid_t pid, std::string_view bytes);

// Whether this process may read the other's memory: not when that one is not
// dumpable and this one is not root.
bool can_read_memory(pid_t pid);

// Where a run of eight bytes of secret, from any of its bytes, is anywhere in
// the process's writable memory, as text for a message, or empty when none
// is. Shorter runs would match by chance.
std::string run_found_in_memory(pid_t pid, std::string_view secret);
