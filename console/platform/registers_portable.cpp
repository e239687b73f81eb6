// Clearing registers on processors without a file of their own: GCC zeroes
// every register a call may change as the function returns. Where the
// compiler cannot (Clang; GCC 12 for MIPS, which fails to compile it; a
// WebAssembly build, whose registers live in the engine and never in the
// program's memory), nothing is done here, and only the stack is wiped.

#include "registers.h"

#if defined(__GNUC__) && !defined(__clang__) && !defined(__mips__) && !defined(__EMSCRIPTEN__)
[[gnu::zero_call_used_regs("all"), gnu::noinline]]
#endif
void clear_registers()
{
}
