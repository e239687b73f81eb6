// The word scan in SSE2 instructions, for processors that have them (every
// x86-64 one). Built everywhere, empty where the compiler has no SSE2.

#include "word_scan.h"

#if defined(__SSE2__)

#include <algorithm>
#include <bit>
#include <cstddef>

#include <emmintrin.h>

namespace {

using vector = __m128i;
constexpr std::ptrdiff_t width = sizeof(vector);

vector load(const char* at)
{
    return _mm_loadu_si128(reinterpret_cast<const vector*>(at));
}

// One bit per byte of bytes, in order from the lowest bit, set for whitespace.
unsigned whitespace_bits(vector bytes)
{
    // Tab to carriage return are the bytes 9 to 13: less 9, they are exactly
    // the bytes at most 4 (unsigned, so everything below 9 wraps round high).
    vector from_tab = _mm_sub_epi8(bytes, _mm_set1_epi8('\t'));
    vector last = _mm_set1_epi8('\r' - '\t');
    vector control = _mm_cmpeq_epi8(_mm_min_epu8(from_tab, last), from_tab);
    vector space = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(control, space)));
}

unsigned word_bits(vector bytes)
{
    return ~whitespace_bits(bytes) & 0xffff;
}

// A long word is passed over 128 bytes a step, while none of them can be
// whitespace: that takes one instruction per sixteen bytes, and a few per step.
constexpr std::ptrdiff_t block_size = 8 * width;

vector lowest_of_four(const char* at)
{
    return _mm_min_epu8(_mm_min_epu8(load(at), load(at + width)),
                        _mm_min_epu8(load(at + 2 * width), load(at + 3 * width)));
}

// Whether any of the block's bytes is at most ' ', as every whitespace byte is.
bool has_byte_up_to_space(const char* block)
{
    vector lowest = _mm_min_epu8(lowest_of_four(block), lowest_of_four(block + 4 * width));
    // Adding 0x5f, saturated, sets the top bit of every byte above ' '.
    vector above_space = _mm_adds_epu8(lowest, _mm_set1_epi8(0x7f - ' '));
    return _mm_movemask_epi8(above_space) != 0xffff;
}

// Finds the first byte in [from, to) whose bit stop sets, sixteen bytes a
// step. The sixteen bytes before to must be readable, and those of them before
// from are known to stop nothing.
template <unsigned (*stop)(vector)> const char* find_in_vectors(const char* from, const char* to)
{
    for (; to - from >= width; from += width)
        if (unsigned bits = stop(load(from)))
            return from + std::countr_zero(bits);
    if (from == to)
        return to;
    // The last few bytes: the sixteen that end at to.
    unsigned bits = stop(load(to - width));
    return bits ? to - width + std::countr_zero(bits) : to;
}

bool is_not_whitespace(char c)
{
    return !word_scan::is_whitespace(c);
}

} // namespace

const char* word_scan::sse2_find_whitespace(const char* from, const char* to)
{
    if (to - from < width)
        return std::find_if(from, to, word_scan::is_whitespace);
    // Most words end within their first sixteen bytes.
    if (unsigned bits = whitespace_bits(load(from)))
        return from + std::countr_zero(bits);
    from += width;
    for (; to - from >= block_size; from += block_size) {
        if (!has_byte_up_to_space(from))
            continue;
        for (const char* at = from; at != from + block_size; at += width)
            if (unsigned bits = whitespace_bits(load(at)))
                return at + std::countr_zero(bits);
    }
    return find_in_vectors<whitespace_bits>(from, to);
}

const char* word_scan::sse2_find_word(const char* from, const char* to)
{
    if (to - from < width)
        return std::find_if(from, to, is_not_whitespace);
    return find_in_vectors<word_bits>(from, to);
}

word_scan::word_place word_scan::sse2_find_next_word(const char* from, const char* to)
{
    // A short word and the whitespace around it usually lie within sixteen
    // bytes: both ends from one load, rather than a second load that has to
    // wait for the first to say where it starts.
    if (to - from >= width) {
        unsigned whitespace = whitespace_bits(load(from));
        if (unsigned word = ~whitespace & 0xffff) {
            int begin = std::countr_zero(word);
            if (unsigned after = whitespace >> begin)
                return {from + begin, from + begin + std::countr_zero(after)};
            return {from + begin, sse2_find_whitespace(from + width, to)};
        }
    }
    const char* begin = sse2_find_word(from, to);
    return {begin, sse2_find_whitespace(begin, to)};
}

#endif
