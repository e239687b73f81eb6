#include "command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_dialogue.h"
#include "expected_dialogues.h"
#include "expected_texts.h"

namespace {

using namespace expected;

// The sessions of tests/dialogue/sessions/leaving, command_words and
// end_of_input, each run in memory with every byte written and the input left.
class command_loop_session : public testing::TestWithParam<session> {};

TEST_P(command_loop_session, writes_exactly_the_expected_bytes)
{
    int status = -1;
    captured_dialogue run = run_captured(GetParam().input, [&] { status = run_command_loop(); });
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_EQ(run.rest, GetParam().rest);
    EXPECT_EQ(status, GetParam().status);
}

std::string session_name(const testing::TestParamInfo<session>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(leaving, command_loop_session, testing::ValuesIn(sessions::leaving),
                         session_name);
INSTANTIATE_TEST_SUITE_P(command_words, command_loop_session,
                         testing::ValuesIn(sessions::command_words), session_name);
INSTANTIATE_TEST_SUITE_P(end_of_input, command_loop_session,
                         testing::ValuesIn(sessions::end_of_input), session_name);

// The word has 1 << 20 = 1048576 bytes; read_word keeps 64 but takes them all from the input. A
// remainder left there would be read as another word and refused again.
TEST(command_loop, a_huge_word_gets_one_invalid_command)
{
    captured_dialogue run =
        run_captured(std::string(1 << 20, 'h') + "\nquit\ny", [] { run_command_loop(); });
    EXPECT_EQ(run.output, first_screen + invalid_command + prompt + leave_question + farewell);
}

} // namespace
