#include "end_of_input.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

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
