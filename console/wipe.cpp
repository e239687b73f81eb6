#include "wipe.h"

#include <algorithm>
#include <cstring>

#include "registers.h"

void wipe(char* data, std::size_t size)
{
    // memset with a null pointer is undefined even for no bytes.
    if (size == 0)
        return;
    // memset reached through a volatile pointer: the compiler cannot know what
    // the call does, so it has to make it, and it is as fast as memset.
    void* (*volatile set)(void*, int, std::size_t) = std::memset;
    set(data, 0, size);
}

namespace {

// Not inlined, so that its array lies below the frame of whoever calls
// wipe_traces; its top end, which the wipe starts from, is next to that frame.
[[gnu::noinline]] void wipe_stack_below(std::size_t depth)
{
    char below[terminal_trace_depth];
    depth = std::min(depth, sizeof below);
    wipe(below + sizeof below - depth, depth);
}

} // namespace

void wipe_traces(std::size_t depth)
{
    // Registers first: a save of them while the stack is wiped, by a signal
    // or a lazy lookup of memset, would otherwise land below the wiped part.
    clear_registers();
    wipe_stack_below(depth);
}
