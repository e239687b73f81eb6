#include "console_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <streambuf>

namespace {

using traits = std::char_traits<char>;

// Exactly the six ASCII whitespace bytes, whatever the locale says: the space,
// and tab, line feed, vertical tab, form feed and carriage return, which are
// the consecutive bytes 9 to 13.
bool is_whitespace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_end(traits::int_type c)
{
    return traits::eq_int_type(c, traits::eof());
}

// The bytes a stream buffer already holds, so that a word is scanned as a
// whole run of bytes rather than with a call per byte. std::streambuf keeps
// its get area protected; a class derived from it may name those members, and
// the member pointers it forms apply to any stream buffer. Never instantiated.
struct get_area : std::streambuf {
    static const char* begin(std::streambuf& in) { return (in.*&get_area::gptr)(); }
    static const char* end(std::streambuf& in) { return (in.*&get_area::egptr)(); }
    static void consume(std::streambuf& in, const char* to)
    {
        (in.*&get_area::gbump)(static_cast<int>(to - begin(in)));
    }
};

// Returns the first whitespace byte in [from, to), or to. Every whitespace
// byte is below '!', so eight bytes at a time are passed over when none of
// them is: a long word then costs a fraction of a cycle per byte.
const char* find_whitespace(const char* from, const char* to)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    for (; to - from >= 8; from += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, from, sizeof bytes);
        bool some_byte_below_bang = ((bytes - ones * '!') & ~bytes & highs) != 0;
        if (some_byte_below_bang) {
            const char* found = std::find_if(from, from + 8, is_whitespace);
            if (found != from + 8)
                return found;
        }
    }
    return std::find_if(from, to, is_whitespace);
}

const char* find_word(const char* from, const char* to)
{
    return std::find_if_not(from, to, is_whitespace);
}

// Takes bytes from the input up to the first one at which find stops, which
// stays in the input, and hands each run of taken bytes to take. Returns false
// when the input ends first.
template <const char* (*find)(const char*, const char*), typename Take>
bool take_until(std::streambuf& in, Take take)
{
    for (;;) {
        const char* from = get_area::begin(in);
        const char* to = get_area::end(in);
        const char* found = find(from, to);
        take(from, found);
        get_area::consume(in, found);
        if (found != to)
            return true;
        traits::int_type c = in.sgetc(); // refills the buffer
        if (is_end(c))
            return false;
        // A stream buffer that hands out bytes without a get area: one at a time.
        if (get_area::begin(in) == get_area::end(in)) {
            char byte = traits::to_char_type(c);
            if (find(&byte, &byte + 1) == &byte)
                return true;
            take(&byte, &byte + 1);
            in.sbumpc();
        }
    }
}

// Takes whitespace up to the next word. Returns false at the end of input.
bool skip_whitespace(std::streambuf& in)
{
    return take_until<find_word>(in, [](const char*, const char*) {});
}

// Takes a word up to the next whitespace or the end of input, keeping no more
// of it in target than kept_word_length.
void take_word(std::streambuf& in, std::string& target)
{
    take_until<find_whitespace>(in, [&target](const char* from, const char* to) {
        std::size_t room = kept_word_length - std::min(target.size(), kept_word_length);
        target.append(from, std::min(room, static_cast<std::size_t>(to - from)));
    });
}

// Records that a read found nothing, so that later reads do not try again.
bool note_end_of_input()
{
    std::cin.setstate(std::ios::eofbit | std::ios::failbit);
    return false;
}

} // namespace

bool read_word(std::string& target)
{
    if (input_ended())
        return false;
    std::streambuf& in = *std::cin.rdbuf();
    if (!skip_whitespace(in))
        return note_end_of_input();
    target.clear();
    take_word(in, target);
    return true;
}

bool read_letter(char& target)
{
    if (input_ended())
        return false;
    std::streambuf& in = *std::cin.rdbuf();
    if (!skip_whitespace(in))
        return note_end_of_input();
    target = traits::to_char_type(in.sbumpc());
    return true;
}

bool input_ended()
{
    return std::cin.fail();
}

void write_text(std::string_view text)
{
    // Straight to the stream buffer: the stream's formatting state plays no
    // part in writing bytes as they are, and its checks cost more than the copy.
    std::cout.rdbuf()->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}
