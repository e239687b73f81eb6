#include "word_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

// Where the first byte that ends the scan stands in the range scanned, around
// the places where a scan changes step: the first sixteen bytes, vectors of
// sixteen, blocks of 64 after the first sixteen, the last bytes of a range.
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
    {"stop_far_into_a_long_range",         3000, 2917},
    {"range_of_15_stop_as_its_last_byte",  15,   14  },
    {"range_of_16_stop_as_its_last_byte",  16,   15  },
    {"range_of_17_stop_as_its_last_byte",  17,   16  },
    {"range_of_33_stop_as_its_last_byte",  33,   32  },
    {"range_of_64_stop_as_its_last_byte",  64,   63  },
    {"range_of_80_stop_as_its_last_byte",  80,   79  },
    {"range_of_81_stop_as_its_last_byte",  81,   80  },
    {"range_of_100_stop_as_its_last_byte", 100,  99  },
    {"range_of_145_stop_as_its_last_byte", 145,  144 },
    {"range_of_100_stop_in_its_last_16",   100,  90  },
    {"range_of_15_without_stop",           15,   15  },
    {"range_of_16_without_stop",           16,   16  },
    {"range_of_17_without_stop",           17,   17  },
    {"range_of_64_without_stop",           64,   64  },
    {"range_of_80_without_stop",           80,   80  },
    {"range_of_81_without_stop",           81,   81  },
    {"range_of_100_without_stop",          100,  100 },
    {"range_of_1000_without_stop",         1000, 1000},
};
// clang-format on

// The six whitespace bytes, and bytes that are not whitespace but lie next to
// them in value, with and without the high bit: NUL and the other controls,
// '!', DEL, and high bytes that some encodings take for spaces.
const std::string whitespace = " \t\n\v\f\r";
const std::string near_misses = "\x00\x01\x08\x0e\x1f!x\x7f\x80\x89\x8a\x8b\x8c\x8d\xa0\xff"s;

// Lays out a range of filler with stop at stop_at, followed by a mix of both
// kinds of byte, and with a stop byte on either side of the range, which a
// scan that read outside the range would take for the first.
struct laid_out {
    std::string bytes;
    const char* from;
    const char* to;
};

laid_out lay_out(const layout& where, std::string_view filler, char stop, std::size_t shift)
{
    laid_out run;
    run.bytes.assign(shift + 16, stop);
    for (std::size_t i = 0; i < where.length; ++i) {
        if (i < where.stop_at)
            run.bytes += filler[i % filler.size()];
        else if (i == where.stop_at)
            run.bytes += stop;
        else
            run.bytes += i % 3 ? stop : filler[i % filler.size()];
    }
    run.bytes.append(16, stop);
    run.from = run.bytes.data() + shift + 16;
    run.to = run.from + where.length;
    return run;
}

// Scans every range that has the layout, for every filler and stop byte of
// the kind, and starting at several places relative to the string's memory.
void expect_stop(word_scan::finder find, const layout& where, const std::string& fillers,
                 const std::string& stops)
{
    std::string each_filler[32];
    std::size_t count = 0;
    each_filler[count++] = fillers;
    for (char f : fillers)
        each_filler[count++] = std::string(1, f);
    for (char stop : stops) {
        for (std::size_t f = 0; f < count; ++f) {
            for (std::size_t shift : {0, 1, 7, 15}) {
                laid_out run = lay_out(where, each_filler[f], stop, shift);
                const char* found = find(run.from, run.to);
                ASSERT_EQ(found - run.from, static_cast<std::ptrdiff_t>(where.stop_at))
                    << "stop byte " << testing::PrintToString(stop) << ", filler "
                    << testing::PrintToString(each_filler[f]) << ", shifted by " << shift;
            }
        }
    }
}

class word_scan_boundaries : public testing::TestWithParam<std::tuple<word_scan::scan, layout>> {};

TEST_P(word_scan_boundaries, find_whitespace_stops_at_the_first_whitespace_byte)
{
    auto [scan, where] = GetParam();
    expect_stop(scan.find_whitespace, where, near_misses, whitespace);
}

TEST_P(word_scan_boundaries, find_word_stops_at_the_first_other_byte)
{
    auto [scan, where] = GetParam();
    expect_stop(scan.find_word, where, whitespace, near_misses);
}

// The same layouts with whitespace before the word: lead bytes of it, then
// the word up to stop_at, where whitespace follows.
TEST_P(word_scan_boundaries, find_next_word_finds_both_ends_of_the_word)
{
    auto [scan, where] = GetParam();
    for (std::size_t lead : {0, 1, 2, 15, 16, 17, 40, 1000}) {
        if (lead >= where.stop_at && lead != where.length)
            continue; // no word, or one that begins after stop_at
        for (char stop : whitespace) {
            for (char first : near_misses) {
                std::string word = first + near_misses;
                laid_out run = lay_out(where, word, stop, 0);
                for (std::size_t i = 0; i < lead && i < where.length; ++i)
                    run.bytes[16 + i] = whitespace[i % whitespace.size()];
                word_scan::word_place found = scan.find_next_word(run.from, run.to);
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
    }
}

INSTANTIATE_TEST_SUITE_P(every_scan_in_this_build, word_scan_boundaries,
                         testing::Combine(testing::ValuesIn(word_scan::every_scan),
                                          testing::ValuesIn(layouts)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

TEST(word_scan, whitespace_is_exactly_the_six_ascii_bytes)
{
    for (int byte = 0; byte < 256; ++byte) {
        char c = static_cast<char>(byte);
        EXPECT_EQ(word_scan::is_whitespace(c), whitespace.find(c) != std::string::npos) << byte;
    }
}

} // namespace
