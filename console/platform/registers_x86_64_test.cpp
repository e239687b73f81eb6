// What clear_registers leaves in the registers, looked at as it returns: each
// register it promises to set to zero is given a pattern, clear_registers is
// called, and every register is read back, all in one piece of assembly, so
// that no code of the compiler's runs in between. The registers are as wide
// as this processor has them: with AVX-512, AVX or only SSE2 (CMakeLists.txt
// runs the test again under qemu-x86_64 as processors of the other two).

#include "registers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// What the registers held as clear_registers returned.
struct registers_seen {
    alignas(64) unsigned char vectors[32][64]; // as far as the processor has them
    std::uint64_t general[9];                  // in the order of general_names
};
constexpr const char* general_names[] = {"rax", "rcx", "rdx", "rsi", "rdi",
                                         "r8",  "r9",  "r10", "r11"};

// 64 bytes of no meaning, none of them zero, each different from the others.
alignas(64) constexpr unsigned char pattern[64] = {
    0x5b, 0x11, 0x9c, 0x2e, 0x73, 0xa4, 0x38, 0xd1, 0x6f, 0x02, 0xe7, 0x4a, 0xb9, 0x15, 0x80, 0x3c,
    0xf6, 0x29, 0x94, 0x57, 0xcb, 0x0e, 0x61, 0xad, 0x36, 0xe2, 0x4f, 0x98, 0x1b, 0x70, 0xc5, 0x23,
    0x8e, 0x54, 0xbd, 0x07, 0x6a, 0xf1, 0x32, 0x9f, 0x45, 0xd8, 0x1e, 0x83, 0x2a, 0xee, 0x67, 0xb0,
    0x0b, 0x7c, 0xc1, 0x3f, 0x92, 0x58, 0xe9, 0x14, 0xa7, 0x4d, 0xfa, 0x21, 0x86, 0x6c, 0xd3, 0x39,
};

// What the bytes hold, as text for a message: empty when all are zero, as
// clear_registers promises; else where a run of eight bytes of the pattern
// is, or that something else is there.
std::string left_in(const unsigned char* bytes, std::size_t size)
{
    for (std::size_t at = 0; at + 8 <= size; ++at)
        for (std::size_t from = 0; from + 8 <= sizeof pattern; ++from)
            if (std::memcmp(bytes + at, pattern + from, 8) == 0)
                return "the pattern's bytes " + std::to_string(from) + " to " +
                       std::to_string(from + 7) + " at byte " + std::to_string(at);
    for (std::size_t at = 0; at < size; ++at)
        if (bytes[at] != 0)
            return "a byte other than zero at byte " + std::to_string(at);
    return {};
}

// The registers are listed here again, not taken from the code's lists, so
// that one the code leaves out is still looked at.
#define EACH_OF_16(instruction)                                                                    \
    instruction(0) instruction(1) instruction(2) instruction(3) instruction(4) instruction(5)      \
        instruction(6) instruction(7) instruction(8) instruction(9) instruction(10)                \
            instruction(11) instruction(12) instruction(13) instruction(14) instruction(15)
#define EACH_OF_16_MORE(instruction)                                                               \
    instruction(16) instruction(17) instruction(18) instruction(19) instruction(20)                \
        instruction(21) instruction(22) instruction(23) instruction(24) instruction(25)            \
            instruction(26) instruction(27) instruction(28) instruction(29) instruction(30)        \
                instruction(31)

// The pattern comes from r12 and what is seen goes to r13; clear_registers is
// called through r14, with the stack aligned below the red zone, rbx keeping
// the stack pointer. All four are the callee's to keep on Linux and Windows.
#define PLANT_GENERAL                                                                              \
    "mov (%%r12), %%rax\n\tmov 8(%%r12), %%rcx\n\tmov 16(%%r12), %%rdx\n\t"                        \
    "mov 24(%%r12), %%rsi\n\tmov 32(%%r12), %%rdi\n\tmov 40(%%r12), %%r8\n\t"                      \
    "mov 48(%%r12), %%r9\n\tmov 56(%%r12), %%r10\n\tmov 4(%%r12), %%r11\n\t"
#define CALL_CLEAR                                                                                 \
    "mov %%rsp, %%rbx\n\tand $-64, %%rsp\n\tsub $128, %%rsp\n\t"                                   \
    "call *%%r14\n\tmov %%rbx, %%rsp\n\t"
#define LOOK_AT_GENERAL                                                                            \
    "mov %%rax, 2048(%%r13)\n\tmov %%rcx, 2056(%%r13)\n\tmov %%rdx, 2064(%%r13)\n\t"               \
    "mov %%rsi, 2072(%%r13)\n\tmov %%rdi, 2080(%%r13)\n\tmov %%r8, 2088(%%r13)\n\t"                \
    "mov %%r9, 2096(%%r13)\n\tmov %%r10, 2104(%%r13)\n\tmov %%r11, 2112(%%r13)\n\t"
#define CHANGED_GENERAL "rax", "rbx", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11"
#define CHANGED_VECTORS                                                                            \
    "xmm0", "xmm1", "xmm2", "xmm3", "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10",       \
        "xmm11", "xmm12", "xmm13", "xmm14", "xmm15"
#define CHANGED_VECTORS_MORE                                                                       \
    "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24", "xmm25",      \
        "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31"

#define PLANT_XMM(n) "movdqu (%%r12), %%xmm" #n "\n\t"
#define LOOK_AT_XMM(n) "movdqu %%xmm" #n ", " #n "*64(%%r13)\n\t"
#define PLANT_YMM(n) "vmovdqu (%%r12), %%ymm" #n "\n\t"
#define LOOK_AT_YMM(n) "vmovdqu %%ymm" #n ", " #n "*64(%%r13)\n\t"
#define PLANT_ZMM(n) "vmovdqu64 (%%r12), %%zmm" #n "\n\t"
#define LOOK_AT_ZMM(n) "vmovdqu64 %%zmm" #n ", " #n "*64(%%r13)\n\t"

static_assert(offsetof(registers_seen, general) == 2048);

#define PLANT_CLEAR_LOOK(vectors, plant, look, ...)                                                \
    register const unsigned char* from asm("r12") = pattern;                                       \
    register registers_seen* into asm("r13") = &seen;                                              \
    register void (*clear)() asm("r14") = clear_registers;                                         \
    asm volatile(vectors(plant) PLANT_GENERAL CALL_CLEAR LOOK_AT_GENERAL vectors(look)             \
                 :                                                                                 \
                 : "r"(from), "r"(into), "r"(clear)                                                \
                 : "memory", "cc", CHANGED_GENERAL, __VA_ARGS__)

void cleared_sse2(registers_seen& seen)
{
    PLANT_CLEAR_LOOK(EACH_OF_16, PLANT_XMM, LOOK_AT_XMM, CHANGED_VECTORS);
}

[[gnu::target("avx")]] void cleared_avx(registers_seen& seen)
{
    PLANT_CLEAR_LOOK(EACH_OF_16, PLANT_YMM, LOOK_AT_YMM, CHANGED_VECTORS);
}

#define EACH_OF_32(instruction) EACH_OF_16(instruction) EACH_OF_16_MORE(instruction)

[[gnu::target("avx512f")]] void cleared_avx512(registers_seen& seen)
{
    PLANT_CLEAR_LOOK(EACH_OF_32, PLANT_ZMM, LOOK_AT_ZMM, CHANGED_VECTORS, CHANGED_VECTORS_MORE);
}

// The vector registers this processor has, and their width.
struct vector_file {
    const char* name;
    int count;
    std::size_t width;
};

vector_file vectors_here()
{
    if (__builtin_cpu_supports("avx512f"))
        return {"zmm", 32, 64};
    if (__builtin_cpu_supports("avx"))
        return {"ymm", 16, 32};
    return {"xmm", 16, 16};
}

// On Windows rsi, rdi and the low halves of xmm6 to xmm15 are the callee's
// to keep, and keep what the caller put there. CMake says which system's
// calling convention this is.
constexpr bool windows_calls = POBBLEWICK_WINDOWS_CALLS;

bool kept_by_the_callee(const std::string& general)
{
    return windows_calls && (general == "rsi" || general == "rdi");
}

std::size_t first_byte_not_kept_by_the_callee(int vector)
{
    return windows_calls && vector >= 6 && vector <= 15 ? 16 : 0;
}

TEST(clear_registers, sets_every_register_a_call_may_change_to_zero)
{
    const vector_file vectors = vectors_here();
    registers_seen seen{};
    if (vectors.count == 32)
        cleared_avx512(seen);
    else if (vectors.width == 32)
        cleared_avx(seen);
    else
        cleared_sse2(seen);

    for (std::size_t r = 0; r < std::size(general_names); ++r) {
        if (kept_by_the_callee(general_names[r]))
            continue;
        unsigned char bytes[8];
        std::memcpy(bytes, &seen.general[r], sizeof bytes);
        EXPECT_EQ(left_in(bytes, sizeof bytes), "") << general_names[r];
    }
    for (int v = 0; v < vectors.count; ++v) {
        std::size_t from = first_byte_not_kept_by_the_callee(v);
        EXPECT_EQ(left_in(seen.vectors[v] + from, vectors.width - from), "") << vectors.name << v;
    }
}

} // namespace
