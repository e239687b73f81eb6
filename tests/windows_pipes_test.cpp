// The Windows program on Windows' own kinds of pipe: every byte out and the
// exit status compared.

#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "program_under_test.h"

namespace {

using namespace expected;

TEST(windows_pipes, a_write_of_nothing_before_the_script_ends_the_input_at_once)
{
    // Standard input is a pipe of messages, read a message at a time, where a
    // write of nothing arrives as a read of nothing, as it may in any pipe on
    // Windows (under Wine only in this kind).
    process_ending run = run_program({"", "help\nquit\ny\n"}, {.input = stream_to::message_pipe});
    EXPECT_EQ(run.output, first_screen + "\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(windows_pipes, a_non_blocking_output_that_takes_part_of_each_write_gets_every_byte_once)
{
    std::string input, expected = first_screen;
    for (int i = 0; i < 300; ++i) {
        const char* const words[] = {"help\n", "calc\n", "nope\n"};
        const std::string answers[] = {command_list, calc_refusal, invalid_command};
        input += words[i % 3];
        expected += answers[i % 3] + prompt;
    }
    // Standard output is a pipe in non-blocking mode with a small buffer: a
    // write takes only what fits, down to nothing.
    process_ending run =
        run_program({input + "quit\ny\n"}, {.output = stream_to::small_non_blocking_pipe});
    EXPECT_EQ(run.output, expected + leave_question + farewell);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 0);
}

} // namespace
