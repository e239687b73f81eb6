// The bytes a stream buffer holds for reading, and the room it has left for
// writing, reached in place by the reading and writing helpers, whatever
// buffer std::cin and std::cout use: the program's own, or a test's or a
// fuzzer's std::stringbuf.
//
// std::streambuf keeps both areas protected. A class derived from it may name
// those members, and the member pointers it forms apply to any stream buffer;
// the classes below are never instantiated. This stays for speed. The plain
// form (the program's input buffer found by dynamic_cast and showing its bytes
// through public members, texts written with sputn) took 65 ns of CPU per
// command on bench/run.py's script of a million commands to /dev/null, where
// these took 47 (on 2027-01-02, both builds measured on the same quiet
// machine: medians of five rounds, the rounds' medians within 64-67 and
// 46-48 ms; doc/performance.md has today's figure for the whole program).
#pragma once

#include <cstddef>
#include <streambuf>

namespace buffer_areas {

// The get area: from begin to end, the bytes read and not taken yet.
struct get_area : std::streambuf {
    static const char* begin(std::streambuf& in) { return (in.*&get_area::gptr)(); }
    static const char* end(std::streambuf& in) { return (in.*&get_area::egptr)(); }
    static void consume(std::streambuf& in, const char* to)
    {
        (in.*&get_area::gbump)(static_cast<int>(to - begin(in)));
    }
};

// The free part of the put area.
struct put_area : std::streambuf {
    static char* next(std::streambuf& out) { return (out.*&put_area::pptr)(); }
    static std::size_t room(std::streambuf& out)
    {
        return static_cast<std::size_t>((out.*&put_area::epptr)() - next(out));
    }
    static void advance(std::streambuf& out, std::size_t size)
    {
        (out.*&put_area::pbump)(static_cast<int>(size));
    }
};

} // namespace buffer_areas
