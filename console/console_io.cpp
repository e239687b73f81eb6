#include "console_io.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "word_scan.h"

namespace {

using traits = std::char_traits<char>;

bool is_end(traits::int_type c)
{
    return traits::eq_int_type(c, traits::eof());
}

using buffer_areas::get_area;

// Takes bytes from the input up to the first one at which find stops (the
// first that is_stop accepts), which stays in the input, and hands each run of
// taken bytes to take. Returns false when the input ends first.
template <word_scan::finder find, bool (*is_stop)(char), typename Take>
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
            if (is_stop(byte))
                return true;
            take(&byte, &byte + 1);
            in.sbumpc();
        }
    }
}

// Takes whitespace up to the next word. Returns false at the end of input.
bool skip_whitespace(std::streambuf& in)
{
    return take_until<word_scan::find_word, word_scan::is_word_byte>(
        in, [](const char*, const char*) {});
}

// Takes a word up to the next whitespace or the end of input, keeping no more
// of it in target than kept_word_length.
// Returns false when the input ends right after the word.
bool take_word(std::streambuf& in, std::string& target)
{
    return take_until<word_scan::find_whitespace, word_scan::is_whitespace>(
        in, [&target](const char* from, const char* to) {
            std::size_t room = kept_word_length - std::min(target.size(), kept_word_length);
            target.append(from, std::min(room, static_cast<std::size_t>(to - from)));
        });
}

// The one record of the end of input is std::cin's state, as for any stream:
// eofbit once a read has found the end, so that later reads do not try
// again (at a terminal that would wait again), and failbit too once a read
// found nothing.
bool note_end_of_input()
{
    std::cin.setstate(std::ios::eofbit | std::ios::failbit);
    return false;
}

// Whether a read must give up before it starts: at the end of input, or when
// the read before found it just after its word (which that read still gave).
bool nothing_left_to_read()
{
    if (input_ended())
        return true;
    if (std::cin.eof()) {
        note_end_of_input();
        return true;
    }
    return false;
}

// Reads a word that the buffer does not hold to its end, refilling the buffer
// as often as it takes.
bool read_word_in_pieces(std::streambuf& in, std::string& target)
{
    if (!skip_whitespace(in))
        return note_end_of_input();
    target.clear();
    // Room for all that is kept before the first piece: growing piece by piece
    // would leave parts of the word behind in the memory it grew out of.
    target.reserve(kept_word_length);
    if (!take_word(in, target))
        std::cin.setstate(std::ios::eofbit);
    return true;
}

// A short word is copied as a fixed run of bytes, as many as a string holds
// without allocating (15 in libstdc++, 10 in a 32-bit libc++), then cut to
// its length: a copy whose length varies from word to word branches on it,
// and mispredicts. On bench/run.py's million-command script to /dev/null it
// saves 1.9 ns of CPU per command, 4 % (42.1 against 44.1 ms: medians of 21
// interleaved runs of each build under the benchmark's measure helper on one
// core, 2027-01-03), beyond the spread of the benchmark's rounds. The bytes
// after the word are masked off on the way, so that the target never holds
// any of them: they may be the next entry at the root prompt, which only the
// input buffer may hold until it is wiped. The compiler folds the size to a
// constant.
std::size_t short_copy_size()
{
    return std::min<std::size_t>(15, std::string().capacity());
}

// For each byte of a copy of up to 15, all ones where it is kept: the mask for
// a word of length n, shifted to byte k, starts at keep_mask + 16 - n + k.
constexpr unsigned char keep_mask[32] = {
    0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff,
};

std::uint64_t masked_eight(const char* word, std::size_t length, std::size_t at)
{
    std::uint64_t bytes, mask;
    std::memcpy(&bytes, word + at, sizeof bytes);
    std::memcpy(&mask, keep_mask + 16 - length + at, sizeof mask);
    return bytes & mask;
}

// Copies the word of length (1 to size, which is 8 to 15) at word, reading
// size bytes there.
void copy_short_word(const char* word, std::size_t length, std::size_t size, std::string& target)
{
    // Two overlapping runs of eight cover them.
    std::uint64_t low = masked_eight(word, length, 0);
    std::uint64_t high = masked_eight(word, length, size - 8);
    target.assign(size, '\0');
    std::memcpy(target.data(), &low, sizeof low);
    std::memcpy(target.data() + size - 8, &high, sizeof high);
    target.resize(length);
}

} // namespace

bool read_word(std::string& target)
{
    if (nothing_left_to_read())
        return false;
    std::streambuf& in = *std::cin.rdbuf();
    // Usually the whitespace, the word and the byte that ends it are all in
    // the buffer already: one scan and one copy.
    const char* to = get_area::end(in);
    auto [word, end] = word_scan::find_next_word(get_area::begin(in), to);
    if (end == to) [[unlikely]]
        return read_word_in_pieces(in, target);
    std::size_t length = std::min(static_cast<std::size_t>(end - word), kept_word_length);
    const std::size_t short_copy = short_copy_size();
    if (short_copy >= 8 && length <= short_copy &&
        to - word >= static_cast<std::ptrdiff_t>(short_copy))
        copy_short_word(word, length, short_copy, target);
    else
        target.assign(word, length);
    get_area::consume(in, end);
    return true;
}

bool next_word_is_buffered()
{
    std::streambuf& in = *std::cin.rdbuf();
    const char* to = get_area::end(in);
    return word_scan::find_next_word(get_area::begin(in), to).end != to;
}

bool read_letter(char& target)
{
    if (nothing_left_to_read())
        return false;
    std::streambuf& in = *std::cin.rdbuf();
    const char* to = get_area::end(in);
    const char* letter = word_scan::find_word(get_area::begin(in), to);
    if (letter != to) {
        target = *letter;
        get_area::consume(in, letter + 1);
        return true;
    }
    if (!skip_whitespace(in))
        return note_end_of_input();
    target = traits::to_char_type(in.sbumpc());
    return true;
}
