// Finding where words begin and end in a run of bytes, many bytes per step.
// Whitespace is exactly the six ASCII bytes, whatever the locale says: the
// space, and tab, line feed, vertical tab, form feed and carriage return;
// every other byte is part of a word.
#pragma once

#include <span>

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

// The scan the console reads with: the one for this processor where the
// build has a file for it (word_scan_x86_64.cpp), and the portable one
// elsewhere (word_scan_any_processor.cpp). CMake picks the file.
const char* find_whitespace(const char* from, const char* to);
const char* find_word(const char* from, const char* to);
word_place find_next_word(const char* from, const char* to);

// Every scan this build holds, the one above among them, for the tests to run
// each of them: those that the chosen file adds, then the portable one.
std::span<const scan> every_scan();

// The runs_here of a scan that uses only what every processor the build is
// for has.
constexpr bool always_runs_here()
{
    return true;
}

// Plain C++, a block of bytes at a time in loops the compiler turns into
// vector instructions where the processor has them.
const char* portable_find_whitespace(const char* from, const char* to);
const char* portable_find_word(const char* from, const char* to);
word_place portable_find_next_word(const char* from, const char* to);
inline constexpr scan portable{"portable", always_runs_here, portable_find_whitespace,
                               portable_find_word, portable_find_next_word};

} // namespace word_scan
