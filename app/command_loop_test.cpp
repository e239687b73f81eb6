/*
 * Runs whole dialogues through run_command_loop and compares, byte for byte, what was written,
 * what input stayed unread and the status returned. Each session row gives an input and the output
 * due after the first screen, and one test body serves the rows of all three suites. Expected
 * output is joined from shared text pieces in the order the loop writes them, so a command that
 * returns to the loop is followed by prompt.
 */
#include "command_loop.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_dialogue.h"
#include "expected_texts.h"

namespace {

using namespace expected;

// Gives the empty string when times is zero or negative.
std::string repeated(const std::string& text, int times)
{
    std::string all;
    while (times-- > 0)
        all += text;
    return all;
}

// The name becomes part of the test's name, so it must be unique within its suite and hold only
// letters, digits and underscores.
struct session {
    const char* name;
    std::string input;
    std::string output; // after the first screen
    std::string rest;   // input left unread
};

// GoogleTest finds this by argument-dependent lookup and prints the name for a failing row instead
// of the struct's raw bytes.
void PrintTo(const session& s, std::ostream* os)
{
    *os << s.name;
}

class command_loop_session : public testing::TestWithParam<session> {};

TEST_P(command_loop_session, writes_exactly_the_expected_bytes)
{
    // The loop never returns this value, so the check for 0 also shows that the status was
    // assigned.
    int status = -1;
    captured_dialogue run = run_captured(GetParam().input, [&] { status = run_command_loop(); });
    EXPECT_EQ(run.output, first_screen + GetParam().output);
    EXPECT_EQ(run.rest, GetParam().rest);
    EXPECT_EQ(status, 0);
}

// In "exit maybe quit\ty" the question takes only the m, which is no valid answer, so the loop
// goes back to menu and lists the commands; aybe is then refused as a command word, and quit and y
// end the dialogue.
INSTANTIATE_TEST_SUITE_P(
    leaving, command_loop_session,
    testing::Values(
        session{"quit_y", "quit\ny\n", leave_question + farewell, "\n"},
        session{"exit_y", "exit\ny", leave_question + farewell, ""},
        session{"quit_n_returns_to_the_prompt_without_the_list", "quit\nn\nexit\ny\n",
                leave_question + prompt + leave_question + farewell, "\n"},
        // Only the first letter of the answer is taken; the rest stays unread.
        session{"exit_yes", "exit\nyes\nhelp\n", leave_question + farewell, "es\nhelp\n"},
        session{"quit_no_leaves_o_as_the_next_word", "quit\nno\nquit y",
                leave_question + prompt + invalid_command + prompt + leave_question + farewell, ""},
        session{"exit_maybe_shows_the_list_again", "exit maybe quit\ty",
                leave_question + invalid_letter + command_list + prompt + invalid_command + prompt +
                    leave_question + farewell,
                ""},
        session{"capital_Y_is_invalid", "quit\nY\nquit\ny",
                leave_question + invalid_letter + command_list + prompt + leave_question + farewell,
                ""},
        session{"whitespace_before_the_letter_is_skipped", "quit \r\n\t\v\f y",
                leave_question + farewell, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Words a handler reads never reach the loop's table: in every_command_in_turn, q goes to root and
// the three y to tux. At the prompt itself y is an unknown word, one of the 13 refused in
// other_words_are_invalid.
INSTANTIATE_TEST_SUITE_P(
    command_words, command_loop_session,
    testing::Values(
        session{"help", "help\nquit y", command_list + prompt + leave_question + farewell, ""},
        session{"blanks_and_empty_lines_around_a_word", " \t \n\n  help \t \r\n quit y",
                command_list + prompt + leave_question + farewell, ""},
        session{"two_words_on_one_line", "help calc\nquit y",
                command_list + prompt + calc_refusal + prompt + leave_question + farewell, ""},
        session{"every_command_in_turn", "calc root q tux y y y help exit y",
                calc_refusal + prompt + root_prompt + parting + prompt + questions +
                    "My, but you are a well-rounded individual!" + prompt + command_list + prompt +
                    leave_question + farewell,
                ""},
        // Case-sensitive and exact: no other spelling, prefix or extension counts.
        session{"other_words_are_invalid",
                "Help HELP hel helpx calculate calc2 Quit quitter exi tuxx roo y \xff quit y",
                repeated(invalid_command + prompt, 13) + leave_question + farewell, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// At the end of input the dialogue stops at once with one line feed.
INSTANTIATE_TEST_SUITE_P(
    end_of_input, command_loop_session,
    testing::Values(
        session{"before_any_word", "", "\n", ""}, session{"after_blanks_only", " \n\t\n", "\n", ""},
        session{"word_without_a_line_feed_is_still_run", "help", command_list + prompt + "\n", ""},
        session{"at_the_leave_question", "quit\n", leave_question + "\n", ""},
        session{"after_an_invalid_letter", "quit x",
                leave_question + invalid_letter + command_list + prompt + "\n", ""},
        session{"at_the_root_prompt", "root\nsecret\n", root_prompt + refusal + root_prompt + "\n",
                ""},
        session{"at_the_second_question", "tux\ny\n", penguins_question + linux_question + "\n",
                ""},
        session{"at_the_third_question", "tux y y", questions + "\n", ""},
        session{"right_after_a_quiz_answered_at_the_very_end", "tux y n y",
                questions + "I wonder if penguins like tapioca pudding..." + nudge + prompt + "\n",
                ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The word has 1 << 20 = 1048576 bytes; read_word keeps 64 but takes them all from the input. A
// remainder left there would be read as another word and refused again.
TEST(command_loop, a_huge_word_gets_one_invalid_command)
{
    captured_dialogue run =
        run_captured(std::string(1 << 20, 'h') + "\nquit\ny", [] { run_command_loop(); });
    EXPECT_EQ(run.output, first_screen + invalid_command + prompt + leave_question + farewell);
}

} // namespace
