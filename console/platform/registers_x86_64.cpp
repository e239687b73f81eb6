// Clearing registers on x86-64, with GCC's or Clang's inline assembly.
//
// Every register is set to zero. VZEROALL zeroes the first sixteen vector
// registers in their whole width and leaves their upper halves clean, so that
// no later SSE instruction pays for a dirty upper state; registers 16 to 31,
// which AVX-512 code and glibc's AVX-512 string functions use, are zeroed one
// by one.

#include "registers.h"

namespace {

#define POBBLEWICK_EACH_OF_16(instruction)                                                         \
    instruction(0) instruction(1) instruction(2) instruction(3) instruction(4) instruction(5)      \
        instruction(6) instruction(7) instruction(8) instruction(9) instruction(10)                \
            instruction(11) instruction(12) instruction(13) instruction(14) instruction(15)
#define POBBLEWICK_EACH_OF_16_MORE(instruction)                                                    \
    instruction(16) instruction(17) instruction(18) instruction(19) instruction(20)                \
        instruction(21) instruction(22) instruction(23) instruction(24) instruction(25)            \
            instruction(26) instruction(27) instruction(28) instruction(29) instruction(30)        \
                instruction(31)
#define POBBLEWICK_SSE_ZERO(n) "pxor %%xmm" #n ", %%xmm" #n "\n\t"
#define POBBLEWICK_EVEX_ZERO(n) "vpxord %%zmm" #n ", %%zmm" #n ", %%zmm" #n "\n\t"

// The registers a call may change, on Linux and the BSDs; on Windows rsi, rdi
// and xmm6 to xmm15 are the callee's to keep, and the compiler saves and
// restores them around the assembly because it says it changes them.
#define POBBLEWICK_GENERAL                                                                         \
    "xorl %%eax, %%eax\n\txorl %%ecx, %%ecx\n\txorl %%edx, %%edx\n\txorl %%esi, %%esi\n\t"         \
    "xorl %%edi, %%edi\n\txorl %%r8d, %%r8d\n\txorl %%r9d, %%r9d\n\txorl %%r10d, %%r10d\n\t"       \
    "xorl %%r11d, %%r11d\n\t"
#define POBBLEWICK_CHANGED_GENERAL "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11"
#define POBBLEWICK_CHANGED_VECTORS                                                                 \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",       \
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"

void clear_with_sse2()
{
    asm volatile(POBBLEWICK_EACH_OF_16(POBBLEWICK_SSE_ZERO) POBBLEWICK_GENERAL
                 :
                 :
                 : POBBLEWICK_CHANGED_VECTORS, POBBLEWICK_CHANGED_GENERAL);
}

[[gnu::target("avx")]] void clear_with_avx()
{
    asm volatile("vzeroall\n\t" POBBLEWICK_GENERAL
                 :
                 :
                 : POBBLEWICK_CHANGED_VECTORS, POBBLEWICK_CHANGED_GENERAL);
}

[[gnu::target("avx512f")]] void clear_with_avx512()
{
    asm volatile("vzeroall\n\t" POBBLEWICK_EACH_OF_16_MORE(POBBLEWICK_EVEX_ZERO) POBBLEWICK_GENERAL
                 :
                 :
                 : POBBLEWICK_CHANGED_VECTORS, "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21",
                   "xmm22", "xmm23", "xmm24", "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30",
                   "xmm31", POBBLEWICK_CHANGED_GENERAL);
}

} // namespace

void clear_registers()
{
    // Asks the processor and the system (whether it saves the wider registers)
    // through the compiler's runtime, which looks once.
    if (__builtin_cpu_supports("avx512f"))
        clear_with_avx512();
    else if (__builtin_cpu_supports("avx"))
        clear_with_avx();
    else
        clear_with_sse2();
}
