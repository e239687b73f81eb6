// The built program as a user meets it: bytes in through a pipe, every byte
// out and the exit status compared.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "expected_dialogues.h"
#include "expected_texts.h"
#include "program_under_test.h"

namespace {

using namespace expected;
const std::string leave_and_farewell = leave_question + farewell;

// What each system says and does when output goes wrong. A reader that goes
// away ends the program by SIGPIPE on POSIX systems; Windows has no such
// signal, and the program ends itself, quietly, with status 1. Wine words some
// of Windows' messages differently: either wording is the system's.
struct system_ways {
    std::vector<std::string> unwritable_reasons;
    std::vector<std::string> closed_output_reasons;
    int lost_reader_exit_code;
    int lost_reader_signal;
};
#ifdef _WIN32
const system_ways this_system = {
    {"Access is denied.",      "Access denied." },
    {"The handle is invalid.", "Invalid handle."},
    1, 0
};
#else
const system_ways this_system = {{"No space left on device"}, {"Bad file descriptor"}, -1, SIGPIPE};
#endif

testing::AssertionResult is_write_error(const std::string& errors,
                                        const std::vector<std::string>& reasons)
{
    for (const std::string& reason : reasons)
        if (errors == "pobblewick: write error: " + reason + "\n")
            return testing::AssertionSuccess();
    return testing::AssertionFailure() << "standard error: " << testing::PrintToString(errors);
}

TEST(program, a_whole_session_ends_with_the_farewell_and_status_0)
{
    for (const session& whole : sessions::whole_session) {
        SCOPED_TRACE(whole.name);
        process_ending run = run_program({whole.input});
        EXPECT_EQ(run.output, whole.output);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.killed_by, 0);
        EXPECT_EQ(run.exit_code, whole.status);
    }
}

class program_at_end_of_input : public testing::TestWithParam<session> {};

TEST_P(program_at_end_of_input, writes_one_line_feed_and_exits_0)
{
    process_ending run = run_program({GetParam().input});
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(every_read, program_at_end_of_input,
                         testing::ValuesIn(sessions::every_read),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(program, takes_a_huge_word_as_one_invalid_command)
{
    process_ending run = run_program({std::string(32u << 20, 'x') + "\nquit\ny\n"});
    EXPECT_EQ(run.output, first_screen + invalid_command + prompt + leave_and_farewell);
    EXPECT_EQ(run.exit_code, 0);
}

TEST(program, answers_many_scripted_commands_in_order)
{
    std::string input, expected = first_screen;
    for (int i = 0; i < 20000; ++i) {
        input += i % 2 ? "calc\n" : "nope ";
        expected += i % 2 ? calc_refusal : invalid_command;
        expected += prompt;
    }
    process_ending run = run_program({input + "quit\ny\n"});
    EXPECT_EQ(run.output, expected + leave_and_farewell);
    EXPECT_EQ(run.exit_code, 0);
}

TEST(program, takes_ctrl_z_from_a_pipe_as_a_byte_of_a_word)
{
    // Only a console line that begins with Ctrl-Z ends the input on Windows.
    process_ending run = run_program({"\x1a\r\nhelp\x1a\nquit\ny\n"});
    EXPECT_EQ(run.output, first_screen + invalid_command + prompt + invalid_command + prompt +
                              leave_and_farewell);
    EXPECT_EQ(run.exit_code, 0);
}

TEST(program, with_standard_input_closed_ends_as_at_the_end_of_input)
{
    process_ending run = run_program({""}, {.input = stream_to::closed});
    EXPECT_EQ(run.output, first_screen + "\n");
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(program, stops_at_once_with_status_1_when_output_cannot_be_written)
{
    // An endless script must not be read to its end when nobody hears the answers.
    std::string endless;
    for (int i = 0; i < 1000000; ++i)
        endless += "help\n";
    process_ending run = run_program({endless}, {.output = stream_to::unwritable});
    EXPECT_TRUE(is_write_error(run.errors, this_system.unwritable_reasons));
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_LT(run.input_fed, 1u << 20);
}

TEST(program, a_confirmed_leave_still_ends_with_status_1_when_output_failed)
{
    process_ending run = run_program({"quit\ny\n"}, {.output = stream_to::unwritable});
    EXPECT_TRUE(is_write_error(run.errors, this_system.unwritable_reasons));
    EXPECT_EQ(run.exit_code, 1);
}

TEST(program, with_standard_output_closed_exits_1)
{
    process_ending run = run_program({"quit\ny\n"}, {.output = stream_to::closed});
    EXPECT_TRUE(is_write_error(run.errors, this_system.closed_output_reasons));
    EXPECT_EQ(run.exit_code, 1);
}

TEST(program, ends_quietly_when_nobody_reads_its_output)
{
    process_ending run = run_program({"help\nquit\ny\n"}, {.output = stream_to::unread_pipe});
    EXPECT_EQ(run.killed_by, this_system.lost_reader_signal);
    EXPECT_EQ(run.exit_code, this_system.lost_reader_exit_code);
    EXPECT_EQ(run.errors, "");
}

} // namespace
