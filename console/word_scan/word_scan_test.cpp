#include "word_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

namespace word_scan {

// Test reports name a scan rather than show its bytes.
void PrintTo(const scan& printed, std::ostream* out)
{
    *out << printed.name;
}

} // namespace word_scan

namespace {

using namespace std::string_literals;

// Where the first byte that ends the scan stands in the range scanned, around
// the places where a scan changes step: the first sixteen bytes, vectors of
// sixteen, blocks of 64 and of 128 after the first sixteen or from the start,
// the last bytes of a range.
struct layout {
    const char* name;
    std::size_t length;  // of the range scanned
    std::size_t stop_at; // the first byte that ends the scan; length for none
};

// clang-format off
constexpr layout layouts[] = {
    {"empty_range",                        0,    0   },
    {"one_byte_that_stops",                1,    0   },
    {"one_byte_that_does_not",             1,    1   },
    {"stop_as_the_first_byte",             300,  0   },
    {"stop_as_the_second_byte",            300,  1   },
    {"stop_at_the_end_of_the_first_16",    300,  15  },
    {"stop_at_the_start_of_the_second_16", 300,  16  },
    {"stop_just_after_the_first_16",       300,  17  },
    {"stop_at_the_end_of_the_first_32",    300,  31  },
    {"stop_at_the_start_of_the_third_16",  300,  32  },
    {"stop_at_the_end_of_the_first_64",    300,  63  },
    {"stop_at_the_start_of_the_second_64", 300,  64  },
    {"stop_at_the_end_of_16_and_64",       300,  79  },
    {"stop_at_the_start_after_16_and_64",  300,  80  },
    {"stop_at_the_end_of_16_and_128",      300,  143 },
    {"stop_at_the_start_after_16_and_128", 300,  144 },
    {"stop_just_after_16_and_128",         300,  145 },
    {"stop_at_the_end_of_16_and_256",      300,  271 },
    {"stop_at_the_start_after_16_and_256", 300,  272 },
    {"stop_far_into_a_long_range",         600,  517 },
    {"range_of_15_stop_as_its_last_byte",  15,   14  },
    {"range_of_16_stop_as_its_last_byte",  16,   15  },
    {"range_of_17_stop_as_its_last_byte",  17,   16  },
    {"range_of_33_stop_as_its_last_byte",  33,   32  },
    {"range_of_64_stop_as_its_last_byte",  64,   63  },
    {"range_of_80_stop_as_its_last_byte",  80,   79  },
    {"range_of_81_stop_as_its_last_byte",  81,   80  },
    {"range_of_100_stop_as_its_last_byte", 100,  99  },
    {"range_of_128_stop_as_its_last_byte", 128,  127 },
    {"range_of_144_stop_as_its_last_byte", 144,  143 },
    {"range_of_145_stop_as_its_last_byte", 145,  144 },
    {"range_of_273_stop_as_its_last_byte", 273,  272 },
    {"range_of_300_stop_in_its_last_16",   300,  290 },
    {"range_of_100_stop_in_its_last_16",   100,  90  },
    {"range_of_15_without_stop",           15,   15  },
    {"range_of_16_without_stop",           16,   16  },
    {"range_of_17_without_stop",           17,   17  },
    {"range_of_64_without_stop",           64,   64  },
    {"range_of_80_without_stop",           80,   80  },
    {"range_of_81_without_stop",           81,   81  },
    {"range_of_100_without_stop",          100,  100 },
    {"range_of_144_without_stop",          144,  144 },
    {"range_of_145_without_stop",          145,  145 },
    {"range_of_272_without_stop",          272,  272 },
    {"range_of_273_without_stop",          273,  273 },
    {"range_of_600_without_stop",          600,  600 },
};
// clang-format on

// The six whitespace bytes, and bytes that are not whitespace but lie next to
// them in value, with and without the high bit: NUL and the other controls,
// '!', DEL, and high bytes that some encodings take for spaces.
const std::string whitespace = " \t\n\v\f\r";
const std::string near_misses = "\x00\x01\x08\x0e\x1f!x\x7f\x80\x89\x8a\x8b\x8c\x8d\xa0\xff"s;

// Lays out a range of filler with stop at stop_at, followed by a mix of both
// kinds of byte or by more filler. Before the range lie stop bytes, and after
// it a byte of filler, then stop bytes: a scan that read before the range, or
// past its end, would take one of them for the first, and answer with a place
// outside the range (a stop byte just after the range would hide that, being
// where a scan that finds no stop answers anyway).
struct laid_out {
    std::string bytes;
    const char* from;
    const char* to;
};

// Appends count bytes of pattern, over and over.
void repeat(std::string& out, std::string_view pattern, std::size_t count)
{
    for (; count >= pattern.size(); count -= pattern.size())
        out += pattern;
    out += pattern.substr(0, count);
}

laid_out lay_out(const layout& where, std::string_view filler, char stop, std::size_t shift,
                 bool mix_after = true)
{
    laid_out run;
    run.bytes.assign(shift + 16, stop);
    repeat(run.bytes, filler, where.stop_at);
    if (where.stop_at < where.length) {
        const char mix[] = {stop, filler[0], stop, stop, filler[filler.size() / 2]};
        std::string_view after = mix_after ? std::string_view(mix, sizeof mix) : filler;
        run.bytes += stop;
        repeat(run.bytes, after, where.length - where.stop_at - 1);
    }
    run.bytes += filler[0];
    run.bytes.append(16, stop);
    run.from = run.bytes.data() + shift + 16;
    run.to = run.from + where.length;
    return run;
}

void expect_stop_at(word_scan::finder find, const layout& where, std::string_view filler, char stop,
                    std::size_t shift, bool mix_after)
{
    laid_out run = lay_out(where, filler, stop, shift, mix_after);
    const char* found = find(run.from, run.to);
    ASSERT_EQ(found - run.from, static_cast<std::ptrdiff_t>(where.stop_at))
        << "stop byte " << testing::PrintToString(stop) << ", filler "
        << testing::PrintToString(std::string(filler)) << ", shifted by " << shift;
}

// Scans ranges that have the layout: for every stop byte of the kind, with all
// the fillers mixed, starting at several places relative to the string's
// memory; and with each filler on its own, before and after the stop.
void expect_stop(word_scan::finder find, const layout& where, const std::string& fillers,
                 const std::string& stops)
{
    for (char stop : stops)
        for (std::size_t shift : {0, 1, 7, 15})
            expect_stop_at(find, where, fillers, stop, shift, true);
    for (std::size_t k = 0; k < std::max(fillers.size(), stops.size()); ++k)
        expect_stop_at(find, where, std::string_view(fillers).substr(k % fillers.size(), 1),
                       stops[k % stops.size()], 0, false);
}

// Each scan the build holds, on every layout of the table.
class word_scan_boundaries : public testing::TestWithParam<word_scan::scan> {
protected:
    void SetUp() override
    {
        if (!GetParam().runs_here())
            GTEST_SKIP() << "this processor lacks the instructions of the scan " << GetParam().name;
    }
};

TEST_P(word_scan_boundaries, find_whitespace_stops_at_the_first_whitespace_byte)
{
    for (const layout& where : layouts) {
        SCOPED_TRACE(where.name);
        expect_stop(GetParam().find_whitespace, where, near_misses, whitespace);
    }
}

TEST_P(word_scan_boundaries, find_word_stops_at_the_first_other_byte)
{
    for (const layout& where : layouts) {
        SCOPED_TRACE(where.name);
        expect_stop(GetParam().find_word, where, whitespace, near_misses);
    }
}

// The same layouts with whitespace before the word: lead bytes of it, then
// the word up to stop_at, where whitespace follows.
void expect_word_between(word_scan::word_place (*find_next_word)(const char*, const char*),
                         const layout& where, std::size_t lead)
{
    // Every near miss as the first byte of the word, each with one of the
    // whitespace bytes after it.
    for (std::size_t k = 0; k < near_misses.size(); ++k) {
        char stop = whitespace[k % whitespace.size()];
        std::string word = near_misses.substr(k) + near_misses.substr(0, k);
        laid_out run = lay_out(where, word, stop, 0);
        for (std::size_t i = 0; i < lead && i < where.length; ++i)
            run.bytes[16 + i] = whitespace[i % whitespace.size()];
        word_scan::word_place found = find_next_word(run.from, run.to);
        bool no_word = lead == where.length;
        std::size_t begin = no_word ? where.length : lead;
        std::size_t end = no_word ? where.length : where.stop_at;
        ASSERT_EQ(found.begin - run.from, static_cast<std::ptrdiff_t>(begin))
            << "after " << lead << " bytes of whitespace";
        ASSERT_EQ(found.end - run.from, static_cast<std::ptrdiff_t>(end))
            << "after " << lead << " bytes of whitespace, stop byte "
            << testing::PrintToString(stop);
    }
}

TEST_P(word_scan_boundaries, find_next_word_finds_both_ends_of_the_word)
{
    for (const layout& where : layouts) {
        SCOPED_TRACE(where.name);
        for (std::size_t lead : {0, 1, 2, 15, 16, 17, 40, 600}) {
            // Either all of the range is whitespace, or a word begins before stop_at.
            if (lead == where.length || lead < where.stop_at)
                expect_word_between(GetParam().find_next_word, where, lead);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(every_scan_in_this_build, word_scan_boundaries,
                         testing::ValuesIn(word_scan::every_scan()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(word_scan, whitespace_is_exactly_the_six_ascii_bytes)
{
    for (int byte = 0; byte < 256; ++byte) {
        char c = static_cast<char>(byte);
        EXPECT_EQ(word_scan::is_whitespace(c), whitespace.find(c) != std::string::npos) << byte;
    }
}

} // namespace
