#include "commands.h"

#include <gtest/gtest.h>

#include <string>

#include "captured_dialogue.h"
#include "expected_texts.h"

namespace {

using namespace expected;

TEST(list_commands, writes_the_list_and_nothing_else)
{
    std::string returned = "not yet";
    captured_dialogue run = run_captured("help", [&] { returned = list_commands(" "); });
    EXPECT_EQ(run.output, command_list);
    EXPECT_EQ(returned, "");
    EXPECT_EQ(run.rest, "help") << "reads nothing";
}

TEST(calculate, refuses_in_one_line_without_reading)
{
    std::string returned = "not yet";
    captured_dialogue run = run_captured("2+2", [&] { returned = calculate(""); });
    EXPECT_EQ(run.output, calc_refusal);
    EXPECT_EQ(returned, "");
    EXPECT_EQ(run.rest, "2+2");
}

TEST(become_root, the_give_up_word_at_once_ends_with_the_parting_remark)
{
    captured_dialogue run = run_captured("q\n", [] { EXPECT_EQ(become_root(""), ""); });
    EXPECT_EQ(run.output, root_prompt + parting);
    EXPECT_EQ(run.rest, "\n");
}

TEST(become_root, refuses_every_other_entry_word_by_word)
{
    // Command words, the give-up word in capitals or as a prefix, several
    // entries on one line: each one refused on its own.
    captured_dialogue run =
        run_captured("hunter2\nhelp quit  Q\tqq quit\r\nq help\n", [] { become_root(""); });
    // Six words come before the lone q: hunter2, help, quit, Q, qq and quit. Each brings one
    // prompt and one refusal; q answers the seventh prompt.
    std::string expected;
    for (int i = 0; i < 6; ++i)
        expected += root_prompt + refusal;
    EXPECT_EQ(run.output, expected + root_prompt + parting);
    EXPECT_EQ(run.rest, " help\n") << "the words after the give-up word are left";
}

TEST(become_root, never_writes_an_entry_back)
{
    captured_dialogue run = run_captured("s3cr3t q", [] { become_root(""); });
    EXPECT_EQ(run.output.find("s3cr3t"), std::string::npos);
}

TEST(become_root, stops_at_the_end_of_input)
{
    // After nope is refused, the prompt is written again before the read that finds the end, so it
    // appears twice and no parting remark follows.
    captured_dialogue run = run_captured("nope\n", [] { EXPECT_EQ(become_root(""), ""); });
    EXPECT_EQ(run.output, root_prompt + refusal + root_prompt);
    EXPECT_TRUE(run.ended);
}

// The answers come in the order penguins, Linux, tapioca. The expected text ends with nudge
// whenever the second one is not yes.
struct quiz_case {
    const char* name;
    const char* answers;
    std::string after_questions;
};

void PrintTo(const quiz_case& c, std::ostream* os)
{
    *os << c.name;
}

std::string quiz_case_name(const testing::TestParamInfo<quiz_case>& info)
{
    return info.param.name;
}

class tux_quiz_replies : public testing::TestWithParam<quiz_case> {};

TEST_P(tux_quiz_replies, match_the_combination_of_answers)
{
    std::string returned = "not yet";
    captured_dialogue run = run_captured(GetParam().answers, [&] { returned = tux_quiz(""); });
    EXPECT_EQ(run.output, questions + GetParam().after_questions);
    EXPECT_EQ(returned, "");
}

// These rows guard the order of the reply table, where the first match wins. For y, n, y the row
// yes, any, yes comes before yes, any, any and gives the tapioca reply; with those two swapped,
// the reply for penguins alone would appear.
INSTANTIATE_TEST_SUITE_P(
    all_eight_combinations, tux_quiz_replies,
    testing::Values(
        quiz_case{"all_yes", "y\ny\ny\n", "My, but you are a well-rounded individual!"},
        quiz_case{"all_no", "n\nn\nn\n",
                  "You must be a very angry person.  Perhaps you need a puppy to cheer you up!" +
                      nudge},
        quiz_case{"all_but_tapioca", "y\ny\nn\n", "Ah, so you DO know Tux!"},
        quiz_case{"all_but_linux", "y\nn\ny\n",
                  "I wonder if penguins like tapioca pudding..." + nudge},
        quiz_case{"all_but_penguins", "n\ny\ny\n", "Don't get pudding on that keyboard!"},
        quiz_case{"only_penguins", "y\nn\nn\n", "I like penguins, too." + nudge},
        quiz_case{"only_linux", "n\ny\nn\n",
                  "Well, two out of three istn't bad.  I prefer hamsters anyway."},
        quiz_case{"only_tapioca", "n\nn\ny\n",
                  "Ever tried playing football with a penguin?" + nudge}),
    quiz_case_name);

// Only a lone lower-case y is yes: these all count as three noes.
INSTANTIATE_TEST_SUITE_P(
    answers_that_are_not_yes, tux_quiz_replies,
    testing::Values(
        quiz_case{"capital_y_yes_and_yy", "Y\nyes\nyy\n",
                  "You must be a very angry person.  Perhaps you need a puppy to cheer you up!" +
                      nudge},
        quiz_case{"high_byte_capital_y_and_y_with_an_accent", "\xff\nY\n\x79\xcc\x81\n",
                  "You must be a very angry person.  Perhaps you need a puppy to cheer you up!" +
                      nudge}),
    quiz_case_name);

TEST(tux_quiz, three_answers_on_one_line_answer_all_three_questions)
{
    captured_dialogue run = run_captured("y y y help\n", [] { tux_quiz(""); });
    EXPECT_EQ(run.output, questions + "My, but you are a well-rounded individual!");
    EXPECT_EQ(run.rest, " help\n");
}

// A question is written before its answer is read, so the one that meets the end of input still
// appears: "y y" holds two answers, the second ended by the input itself, and brings three
// questions.
TEST(tux_quiz, stops_asking_at_the_end_of_input)
{
    struct {
        const char* input;
        std::size_t questions_written;
    } cases[] = {
        {"",    1},
        {"y\n", 2},
        {"y y", 3}
    };
    const std::string each[] = {penguins_question, linux_question, tapioca_question};
    for (const auto& c : cases) {
        captured_dialogue run = run_captured(c.input, [] { tux_quiz(""); });
        std::string expected;
        for (std::size_t i = 0; i < c.questions_written; ++i)
            expected += each[i];
        EXPECT_EQ(run.output, expected) << '"' << c.input << '"';
        EXPECT_TRUE(run.ended);
    }
}

} // namespace
