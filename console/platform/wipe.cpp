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

// Between the caller's frame and the wipe's array lie the registers the wipe
// saves; a function called from the same frame may save fewer and start its
// own locals higher, so the array goes this much deeper than the depth asked:
// more than any processor's saved registers and fixed frame areas take
// (s390x's save area, 160 bytes, the largest), so that the depth holds
// however the compiler lays out the frames. Without it armel's and armhf's
// wipes fell 4 bytes short of it.
constexpr std::size_t frame_slack = 512;

// Not inlined, so that its array lies below the frame of whoever calls
// wipe_traces. Its size is fixed by the depth, so that a shallow wipe probes
// no more pages of the stack than it wipes.
template <std::size_t depth> [[gnu::noinline]] void wipe_stack_below()
{
    char below[depth + frame_slack];
    wipe(below, sizeof below);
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
