// Overwriting memory that may hold a secret, and what handling it left behind
// where no pointer reaches.
#pragma once

#include <cstddef>

// Sets size bytes at data to zero. The compiler cannot leave the stores out,
// not even when nothing reads the memory again before it is freed.
void wipe(char* data, std::size_t size);

// How deep below its caller's frame wipe_traces wipes the stack. Reading and
// comparing a word writes 0.4 KiB deep, and 3.3 KiB when the dynamic linker's
// lazy lookup saves every register on the way (with AVX-512). Only at a
// terminal may a signal be handled while a read waits: its frame, with every
// register, goes below the read, and its handler below that, 4.1 KiB in all
// with AVX-512; on arm64 with vectors of 2048 bits, the most SVE allows, the
// registers lie more than 8 KiB below the prompt's frame (measured under qemu,
// where 12 KiB were enough).
inline constexpr std::size_t script_trace_depth = 8 * 1024;
inline constexpr std::size_t terminal_trace_depth = 32 * 1024;

// Overwrites the registers that may still hold bytes of a secret just wiped,
// then, unless depth is 0, the stack below the caller's frame, where earlier
// calls, saves of registers and signal frames left copies: depth bytes of it,
// rounded up to script_trace_depth or terminal_trace_depth. Copies in
// registers would otherwise reach memory at the next signal frame, system
// call or lazy symbol lookup that saves them.
void wipe_traces(std::size_t depth);
