#include "wipe.h"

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
// wipe_traces. Its size is fixed by the depth, so that a shallow wipe probes
// no more pages of the stack than it wipes.
template <std::size_t depth> [[gnu::noinline]] void wipe_stack_below()
{
    char below[depth];
    wipe(below, depth);
}

} // namespace

void wipe_traces(std::size_t depth)
{
    // Registers first: a save of them while the stack is wiped, by a signal
    // or a lazy lookup of memset, would otherwise land below the wiped part.
    clear_registers();
    if (depth > script_trace_depth)
        wipe_stack_below<terminal_trace_depth>();
    else if (depth > 0)
        wipe_stack_below<script_trace_depth>();
}
