// Thousands of generated sessions, each compared byte for byte with an
// independent model of the dialogue that works on the input as a plain string,
// with the texts of tests/dialogue/.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "captured_dialogue.h"
#include "command_loop.h"
#include "expected_dialogues.h"
#include "expected_texts.h"
#include "program_under_test.h"

namespace {

using namespace expected;

struct model {
    std::string_view input;
    std::size_t at = 0;
    bool ended = false;
    std::string output;
};

bool blank(char c)
{
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

bool next_word(model& m, std::string& word)
{
    while (m.at < m.input.size() && blank(m.input[m.at]))
        ++m.at;
    if (m.at == m.input.size())
        return !(m.ended = true);
    std::size_t start = m.at;
    while (m.at < m.input.size() && !blank(m.input[m.at]))
        ++m.at;
    word = m.input.substr(start, m.at - start);
    return true;
}

bool next_letter(model& m, char& letter)
{
    while (m.at < m.input.size() && blank(m.input[m.at]))
        ++m.at;
    if (m.at == m.input.size())
        return !(m.ended = true);
    letter = m.input[m.at++];
    return true;
}

void root(model& m)
{
    std::string entry;
    for (;;) {
        m.output += root_prompt;
        if (!next_word(m, entry))
            return;
        if (entry == "q") {
            m.output += parting;
            return;
        }
        m.output += refusal;
    }
}

void quiz(model& m)
{
    std::string a, b, c;
    m.output += penguins_question;
    if (!next_word(m, a))
        return;
    m.output += linux_question;
    if (!next_word(m, b))
        return;
    m.output += tapioca_question;
    if (!next_word(m, c))
        return;
    int yes = (a == "y") * 4 + (b == "y") * 2 + (c == "y");
    const std::string* replies[8] = {&reply_no_no_no,   &reply_no_no_yes,  &reply_no_yes_no,
                                     &reply_no_yes_yes, &reply_yes_no_no,  &reply_yes_no_yes,
                                     &reply_yes_yes_no, &reply_yes_yes_yes};
    m.output += *replies[yes];
    if (b != "y")
        m.output += nudge;
}

// What a command that reads nothing writes, and "Invalid command!" for a word
// that is no command.
const std::string& fixed_answer_to(const std::string& word)
{
    for (const fixed_answer& answer : fixed_answers)
        if (word == answer.word)
            return answer.text;
    return invalid_command;
}

std::string expected_output(std::string_view input)
{
    model m;
    m.input = input;
    m.output = banner;
    bool show_list = true;
    for (;;) {
        if (show_list)
            m.output += command_list;
        show_list = false;
        std::string word;
        for (;;) {
            m.output += prompt;
            if (!next_word(m, word))
                return m.output + end_of_input;
            if (word == "quit" || word == "exit")
                break;
            if (word == "root")
                root(m);
            else if (word == "tux")
                quiz(m);
            else
                m.output += fixed_answer_to(word);
            if (m.ended)
                return m.output + end_of_input;
        }
        m.output += leave_question;
        char letter;
        if (!next_letter(m, letter))
            return m.output + end_of_input;
        if (letter == 'y')
            return m.output + farewell;
        if (letter != 'n') {
            m.output += invalid_letter;
            show_list = true;
        }
    }
}

// A session of words the dialogue knows and words it does not, with every
// kind of whitespace between them, ending anywhere.
std::string generate_session(std::mt19937& random)
{
    using namespace std::string_view_literals;
    static const std::vector<std::string_view> words = [] {
        std::vector<std::string_view> all;
        for (const fixed_answer& answer : fixed_answers)
            all.push_back(answer.word);
        for (std::string_view word :
             {"root"sv,     "tux"sv,   "quit"sv, "exit"sv, "y"sv,       "n"sv,
              "q"sv,        "Q"sv,     "yes"sv,  "no"sv,   "maybe"sv,   "Help"sv,
              "HELP"sv,     "calc2"sv, "tuxx"sv, "hel"sv,  "quitter"sv, "hunter2"sv,
              "\xff\xfe"sv, "\x01"sv,  "a\0b"sv, "nyq"sv,  "ynq"sv,     "Y"sv})
            all.push_back(word);
        return all;
    }();
    static const char* const spaces[] = {" ", "\n", "\r\n", "\t", "  \v", "\f", "\n\n "};
    std::string session;
    int count = std::uniform_int_distribution<>(0, 40)(random);
    for (int i = 0; i < count; ++i) {
        std::size_t pick =
            std::uniform_int_distribution<std::size_t>(0, std::size(words) - 1)(random);
        session += words[pick];
        if (i + 1 < count || random() % 2)
            session += spaces[random() % std::size(spaces)];
    }
    if (random() % 3 == 0)
        session += "quit y";
    return session;
}

TEST(generated_sessions, the_dialogue_matches_the_model)
{
    std::mt19937 random(20261222);
    for (int i = 0; i < 5000; ++i) {
        std::string input = generate_session(random);
        captured_dialogue run = run_captured(input, [] { run_command_loop(); });
        ASSERT_EQ(run.output, expected_output(input)) << "input: " << testing::PrintToString(input);
    }
}

TEST(generated_sessions, the_program_matches_the_model)
{
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string input = generate_session(random);
        process_ending run = run_program({input});
        ASSERT_EQ(run.output, expected_output(input)) << "input: " << testing::PrintToString(input);
        ASSERT_EQ(run.exit_code, 0);
    }
}

} // namespace
