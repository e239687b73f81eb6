// The Windows program on Windows' own kinds of pipe: every byte out and the
// exit status compared.

#include <gtest/gtest.h>

#include <string>

#include "expected_texts.h"
#include "windows_pipes.h"

namespace {

using namespace expected;

// The empty first piece reaches the program as a read of nothing, which it takes for the end of
// input. The commands after it therefore go unanswered, and just a line feed follows the first
// screen.
TEST(windows_pipes, a_write_of_nothing_before_the_script_ends_the_input_at_once)
{
    program_run run = run_program_on(windows_pipe::input_in_messages, {"", "help\nquit\ny\n"});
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
        // Words and answers pair up by index: i = 4 sends calc and expects its refusal, then a new
        // prompt. Comparing the whole text exposes a byte lost or repeated after a partial write.
        expected += answers[i % 3] + prompt;
    }
    program_run run = run_program_on(windows_pipe::non_blocking_output, {input + "quit\ny\n"});
    EXPECT_EQ(run.output, expected + leave_question + farewell);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 0);
}

} // namespace
