// The scan the console reads with on processors without a file of their own:
// the portable one.

#include "word_scan.h"

const char* word_scan::find_whitespace(const char* from, const char* to)
{
    return portable_find_whitespace(from, to);
}

const char* word_scan::find_word(const char* from, const char* to)
{
    return portable_find_word(from, to);
}

word_scan::word_place word_scan::find_next_word(const char* from, const char* to)
{
    return portable_find_next_word(from, to);
}

namespace {

constexpr word_scan::scan every_scan_here[] = {word_scan::portable};

} // namespace

std::span<const word_scan::scan> word_scan::every_scan()
{
    return every_scan_here;
}
