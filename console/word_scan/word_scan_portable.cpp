#include "word_scan.h"

#include <algorithm>
#include <cstddef>

namespace {

// Long enough to amortize the check that ends each block, short enough to stay
// on the fast path for most of a buffer.
constexpr std::ptrdiff_t block_size = 128;

// Words and the whitespace between them are usually short: these first bytes
// are looked at one by one, before any block.
constexpr std::ptrdiff_t first_bytes = 16;

using word_scan::is_whitespace;
using word_scan::is_word_byte;

// The three checks of a block below run over the whole block with no early
// exit, so that the compiler makes a few vector instructions of each.

// Every whitespace byte is at most ' ', so a block of text whose lowest byte
// is above it holds none; this is the cheapest check, and usually decides.
bool has_byte_up_to_space(const char* block)
{
    unsigned char lowest = 0xff;
    for (std::ptrdiff_t i = 0; i < block_size; ++i)
        lowest = std::min(lowest, static_cast<unsigned char>(block[i]));
    return lowest <= ' ';
}

bool has_whitespace(const char* block)
{
    unsigned char found = 0;
    for (std::ptrdiff_t i = 0; i < block_size; ++i)
        found |= static_cast<unsigned char>(is_whitespace(block[i]));
    return found != 0;
}

bool has_only_whitespace(const char* block)
{
    unsigned char all = 1;
    for (std::ptrdiff_t i = 0; i < block_size; ++i)
        all &= static_cast<unsigned char>(is_whitespace(block[i]));
    return all != 0;
}

bool block_has_whitespace(const char* block)
{
    return has_byte_up_to_space(block) && has_whitespace(block);
}

bool block_has_word(const char* block)
{
    return !has_only_whitespace(block);
}

// The first byte in [from, to) that is_stop accepts, or to; block_has_stop
// says exactly whether a whole block holds one.
template <bool (*is_stop)(char), bool (*block_has_stop)(const char*)>
const char* find_first(const char* from, const char* to)
{
    const char* first_end = from + std::min(first_bytes, to - from);
    for (; from != first_end; ++from)
        if (is_stop(*from))
            return from;
    while (to - from >= block_size && !block_has_stop(from))
        from += block_size;
    // Within the block that holds it, or among the last few bytes.
    return std::find_if(from, to, is_stop);
}

} // namespace

const char* word_scan::portable_find_whitespace(const char* from, const char* to)
{
    return find_first<is_whitespace, block_has_whitespace>(from, to);
}

const char* word_scan::portable_find_word(const char* from, const char* to)
{
    return find_first<is_word_byte, block_has_word>(from, to);
}

word_scan::word_place word_scan::portable_find_next_word(const char* from, const char* to)
{
    const char* begin = portable_find_word(from, to);
    return {begin, portable_find_whitespace(begin, to)};
}
