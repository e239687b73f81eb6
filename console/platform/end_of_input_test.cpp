#include "end_of_input.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace std::string_view_literals;

struct read_case {
    const char* name;
    std::string_view bytes;
    bool from_console;
    bool ends;
};

void PrintTo(const read_case& read, std::ostream* os)
{
    *os << read.name;
}

class one_read : public testing::TestWithParam<read_case> {};

TEST_P(one_read, ends_the_input_or_not)
{
    EXPECT_EQ(ends_input(GetParam().bytes, GetParam().from_console), GetParam().ends);
}

// Ctrl-Z then Enter at the start of a console line is the Windows way to end
// the input; a console line arrives as one read, with its CR LF.
INSTANTIATE_TEST_SUITE_P(
    console_and_pipe, one_read,
    testing::Values(read_case{"nothing_at_a_console", ""sv, true, true},
                    read_case{"nothing_from_a_pipe_or_file", ""sv, false, true},
                    read_case{"ctrl_z_line_at_a_console", "\x1a\r\n"sv, true, true},
                    read_case{"ctrl_z_alone_at_a_console", "\x1a"sv, true, true},
                    read_case{"ctrl_z_then_words_at_a_console", "\x1a help\r\n"sv, true, true},
                    read_case{"ctrl_z_inside_a_console_line", "help\x1a\r\n"sv, true, false},
                    read_case{"ctrl_z_after_a_blank_at_a_console", " \x1a\r\n"sv, true, false},
                    read_case{"ordinary_console_line", "help\r\n"sv, true, false},
                    read_case{"empty_console_line", "\r\n"sv, true, false},
                    read_case{"ctrl_z_first_in_a_pipe_or_file", "\x1a\r\n"sv, false, false},
                    read_case{"ctrl_z_alone_in_a_pipe_or_file", "\x1a"sv, false, false},
                    read_case{"nul_first_at_a_console", "\0\r\n"sv, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace

namespace {

// One read of a stand-in console: what ReadConsoleA would return, and the
// bytes it would read.
struct stand_in_read {
    console_read result;
    std::string_view bytes;
};

constexpr stand_in_read read_of(bool succeeded, std::string_view bytes, bool cut_short)
{
    stand_in_read read{};
    read.result = console_read{succeeded, bytes.size(), cut_short};
    read.bytes = bytes;
    return read;
}
constexpr stand_in_read typed(std::string_view line)
{
    return read_of(true, line, false);
}
constexpr stand_in_read cut_short = read_of(true, "", true);
constexpr stand_in_read failed = read_of(false, "", false);
constexpr stand_in_read nothing = read_of(true, "", false);

template <typename... all> std::vector<stand_in_read> reads(all... each)
{
    return {each...};
}

// The stand-in's reads, one after another, and how often the reader waited
// for the control handler: plain functions stand for ReadConsoleA and the
// wait, so this is where they find them.
struct stand_in_console {
    std::vector<stand_in_read> reads;
    std::size_t next = 0;
    int waits = 0;
};
stand_in_console console;

console_read read_stand_in(char* buffer, std::size_t size)
{
    stand_in_read read = console.reads.at(console.next++);
    read.bytes.copy(buffer, std::min(size, read.bytes.size()));
    return read.result;
}

void count_the_wait()
{
    ++console.waits;
}

struct console_line_case {
    const char* name;
    std::vector<stand_in_read> reads;
    std::string_view line; // what the reader returns; empty at the end of input
    int waits;
};

void PrintTo(const console_line_case& line_case, std::ostream* os)
{
    *os << line_case.name;
}

class console_line : public testing::TestWithParam<console_line_case> {};

TEST_P(console_line, is_read_on_after_ctrl_c_and_ends_only_at_the_end_of_input)
{
    console = {GetParam().reads};
    char buffer[64] = {};
    std::size_t got = read_console_line(buffer, sizeof buffer, read_stand_in, count_the_wait);
    EXPECT_EQ(std::string_view(buffer, got), GetParam().line);
    EXPECT_EQ(console.next, GetParam().reads.size()) << "reads made";
    EXPECT_EQ(console.waits, GetParam().waits) << "waits for the control handler";
}

// Ctrl-C or Ctrl-Break cuts a console read short with nothing read, while the
// control handler, on a thread of its own, ends the program: the reader waits
// for it rather than taking the input as ended, and where Ctrl-C is ignored it
// reads on. Only Windows' console cuts the read short: Wine's lets it go on.
INSTANTIATE_TEST_SUITE_P(
    console_reads, console_line,
    testing::Values(
        console_line_case{"a_read_cut_short_then_a_line", reads(cut_short, typed("help\r\n")),
                          "help\r\n", 1},
        console_line_case{"two_reads_cut_short_then_a_line",
                          reads(cut_short, cut_short, typed("q\r\n")), "q\r\n", 2},
        console_line_case{"a_read_cut_short_then_ctrl_z", reads(cut_short, typed("\x1a\r\n")), "",
                          1},
        console_line_case{"a_read_cut_short_then_a_failed_read", reads(cut_short, failed), "", 1},
        console_line_case{"a_line", reads(typed("help\r\n")), "help\r\n", 0},
        console_line_case{"ctrl_z_at_the_start_of_the_line", reads(typed("\x1a\r\n")), "", 0},
        console_line_case{"ctrl_z_later_in_the_line", reads(typed("ab\x1a\r\n")), "ab\x1a\r\n", 0},
        console_line_case{"a_failed_read", reads(failed), "", 0},
        console_line_case{"nothing_read", reads(nothing), "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
