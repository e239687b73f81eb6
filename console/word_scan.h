// Finding where words begin and end in a run of bytes, many bytes per step.
// Whitespace is exactly the six ASCII bytes, whatever the locale says: the
// space, and tab, line feed, vertical tab, form feed and carriage return;
// every other byte is part of a word.
#pragma once

namespace word_scan {

constexpr bool is_whitespace(char c)
{
    auto byte = static_cast<unsigned char>(c);
    // Tab to carriage return are the bytes 9 to 13.
    return byte == ' ' || static_cast<unsigned char>(byte - '\t') <= '\r' - '\t';
}

constexpr bool is_word_byte(char c)
{
    return !is_whitespace(c);
}

// A word within a run of bytes: from begin up to end, the first whitespace
// byte after it. Either is the end of the run when there is no such byte.
struct word_place {
    const char* begin;
    const char* end;
};

using finder = const char* (*)(const char* from, const char* to);

// Every scan gives the same answers; none reads a byte outside [from, to).
struct scan {
    const char* name;
    // Whether this processor has the instructions the scan uses.
    bool (*runs_here)();
    // The first whitespace byte in [from, to), or to.
    finder find_whitespace;
    // The first byte in [from, to) that is not whitespace, or to.
    finder find_word;
    // find_word, then find_whitespace from there: the next word, in one go.
    word_place (*find_next_word)(const char* from, const char* to);
};

constexpr bool everywhere()
{
    return true;
}

// Plain C++, a block of bytes at a time in loops the compiler turns into
// vector instructions where the processor has them.
const char* portable_find_whitespace(const char* from, const char* to);
const char* portable_find_word(const char* from, const char* to);
word_place portable_find_next_word(const char* from, const char* to);
inline constexpr scan portable{"portable", everywhere, portable_find_whitespace, portable_find_word,
                               portable_find_next_word};

#if defined(__SSE2__)
// SSE2 instructions, which every x86-64 processor has: sixteen bytes a step.
const char* sse2_find_whitespace(const char* from, const char* to);
const char* sse2_find_word(const char* from, const char* to);
word_place sse2_find_next_word(const char* from, const char* to);
inline constexpr scan sse2{"sse2", everywhere, sse2_find_whitespace, sse2_find_word,
                           sse2_find_next_word};

#if defined(__x86_64__) && defined(__GNUC__)
#define WORD_SCAN_AVX2 1
// The same, with AVX2 instructions to pass over long words, for the
// processors that have them.
bool processor_has_avx2();
const char* avx2_find_whitespace(const char* from, const char* to);
word_place avx2_find_next_word(const char* from, const char* to);
inline constexpr scan avx2{"avx2", processor_has_avx2, avx2_find_whitespace, sse2_find_word,
                           avx2_find_next_word};

// One of the two, whichever this processor runs faster.
const char* x86_find_whitespace(const char* from, const char* to);
word_place x86_find_next_word(const char* from, const char* to);
inline constexpr scan x86{"x86", everywhere, x86_find_whitespace, sse2_find_word,
                          x86_find_next_word};
inline constexpr scan every_scan[] = {x86, avx2, sse2, portable};
#else
inline constexpr scan every_scan[] = {sse2, portable};
#endif

#else
inline constexpr scan every_scan[] = {portable};
#endif

// The scan the console reads with: the first and fastest. The tests run every
// scan the build holds.
inline constexpr scan fastest = every_scan[0];

} // namespace word_scan
