// The word scan on x86-64: SSE2 instructions, which every x86-64 processor
// has, sixteen bytes a step; AVX2 instructions to pass over long words, where
// the processor has them. The console reads with the SSE2 scan, passing over
// long words with AVX2 when this processor has it, as it finds out when the
// program starts.

#include "word_scan.h"

#include <algorithm>
#include <bit>
#include <cstddef>

#include <emmintrin.h>
#include <immintrin.h>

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
// whitespace: every whitespace byte is at most ' ', and that takes one
// instruction per vector to rule out, where finding whitespace takes five.
constexpr std::ptrdiff_t block_size = 8 * width;

// Adding this to a byte, saturated, sets its top bit exactly when it is above ' '.
constexpr char above_space = 0x7f - ' ';

vector lowest_of_four(const char* at)
{
    return _mm_min_epu8(_mm_min_epu8(load(at), load(at + width)),
                        _mm_min_epu8(load(at + 2 * width), load(at + 3 * width)));
}

// Returns the first block of block_size bytes from from on that has a byte at
// most ' ', or where fewer than block_size bytes are left before to.
const char* skip_blocks_sse2(const char* from, const char* to)
{
    for (; to - from >= block_size; from += block_size) {
        vector lowest = _mm_min_epu8(lowest_of_four(from), lowest_of_four(from + 4 * width));
        vector marked = _mm_adds_epu8(lowest, _mm_set1_epi8(above_space));
        if (_mm_movemask_epi8(marked) != 0xffff)
            break;
    }
    return from;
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

// The first whitespace byte in [from, to), or to, with skip passing over the
// blocks of a long word.
template <const char* (*skip)(const char*, const char*)>
const char* find_whitespace(const char* from, const char* to)
{
    if (to - from < width)
        return std::find_if(from, to, word_scan::is_whitespace);
    // Most words end within their first sixteen bytes.
    if (unsigned bits = whitespace_bits(load(from)))
        return from + std::countr_zero(bits);
    for (from += width;; from += block_size) {
        from = skip(from, to);
        if (to - from < block_size)
            return find_in_vectors<whitespace_bits>(from, to);
        // A byte at most ' ': whitespace, or only a control byte in the word.
        for (const char* at = from; at != from + block_size; at += width)
            if (unsigned bits = whitespace_bits(load(at)))
                return at + std::countr_zero(bits);
    }
}

template <const char* (*skip)(const char*, const char*)>
word_scan::word_place find_next_word(const char* from, const char* to)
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
            return {from + begin, find_whitespace<skip>(from + width, to)};
        }
    }
    const char* begin = word_scan::find_word(from, to);
    return {begin, find_whitespace<skip>(begin, to)};
}

// The same as skip_blocks_sse2, in half as many instructions.
[[gnu::target("avx2")]] const char* skip_blocks_avx2(const char* from, const char* to)
{
    using wide = __m256i;
    for (; to - from >= block_size; from += block_size) {
        const wide* at = reinterpret_cast<const wide*>(from);
        wide lowest = _mm256_min_epu8(
            _mm256_min_epu8(_mm256_loadu_si256(at), _mm256_loadu_si256(at + 1)),
            _mm256_min_epu8(_mm256_loadu_si256(at + 2), _mm256_loadu_si256(at + 3)));
        wide marked = _mm256_adds_epu8(lowest, _mm256_set1_epi8(above_space));
        if (_mm256_movemask_epi8(marked) != -1)
            break;
    }
    return from;
}

bool processor_has_avx2()
{
    return __builtin_cpu_supports("avx2");
}

// Decided on every long word, rather than kept anywhere: the check is a test
// of a bit the runtime found out at startup.
const char* skip_blocks_where_avx2_runs(const char* from, const char* to)
{
    return processor_has_avx2() ? skip_blocks_avx2(from, to) : skip_blocks_sse2(from, to);
}

const char* sse2_find_whitespace(const char* from, const char* to)
{
    return find_whitespace<skip_blocks_sse2>(from, to);
}

word_scan::word_place sse2_find_next_word(const char* from, const char* to)
{
    return find_next_word<skip_blocks_sse2>(from, to);
}

const char* avx2_find_whitespace(const char* from, const char* to)
{
    return find_whitespace<skip_blocks_avx2>(from, to);
}

word_scan::word_place avx2_find_next_word(const char* from, const char* to)
{
    return find_next_word<skip_blocks_avx2>(from, to);
}

constexpr word_scan::scan sse2{"sse2", word_scan::always_runs_here, sse2_find_whitespace,
                               word_scan::find_word, sse2_find_next_word};
constexpr word_scan::scan avx2{"avx2", processor_has_avx2, avx2_find_whitespace,
                               word_scan::find_word, avx2_find_next_word};

// The scan the console reads with: SSE2, passing over long words with AVX2
// where this processor has it, as it asks on every long word. The tests run
// it, and each of the two besides, whichever this processor would take.
constexpr word_scan::scan sse2_with_avx2_where_the_processor_has_it{
    "sse2_with_avx2_where_the_processor_has_it", word_scan::always_runs_here,
    word_scan::find_whitespace, word_scan::find_word, word_scan::find_next_word};

constexpr word_scan::scan every_scan_here[] = {sse2_with_avx2_where_the_processor_has_it, avx2,
                                               sse2, word_scan::portable};

} // namespace

const char* word_scan::find_whitespace(const char* from, const char* to)
{
    return ::find_whitespace<skip_blocks_where_avx2_runs>(from, to);
}

const char* word_scan::find_word(const char* from, const char* to)
{
    if (to - from < width)
        return std::find_if(from, to, word_scan::is_word_byte);
    return find_in_vectors<word_bits>(from, to);
}

word_scan::word_place word_scan::find_next_word(const char* from, const char* to)
{
    return ::find_next_word<skip_blocks_where_avx2_runs>(from, to);
}

std::span<const word_scan::scan> word_scan::every_scan()
{
    return every_scan_here;
}
