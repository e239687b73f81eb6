// Clearing registers on processors without a file of their own: GCC zeroes
// every register a call may change as the function returns. On MIPS, GCC 12
// fails to compile that for the floating-point registers, which nothing in the
// program puts text into, and zeroes the general ones only. Where the
// compiler cannot at all (Clang; a WebAssembly build, whose registers live in
// the engine and never in the program's memory), nothing is done here, and
// only the stack is wiped.

#include "registers.h"

#if defined(__GNUC__) && !defined(__clang__) && defined(__mips__)
[[gnu::zero_call_used_regs("all-gpr"), gnu::noinline]]
#elif defined(__GNUC__) && !defined(__clang__) && !defined(__EMSCRIPTEN__)
[[gnu::zero_call_used_regs("all"), gnu::noinline]]
#endif
void clear_registers()
{
}
