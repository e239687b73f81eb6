#include "wipe.h"

#include <cstring>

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
