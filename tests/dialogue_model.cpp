#include "dialogue_model.h"

#include <string>
#include <string_view>

#include "expected_dialogues.h"
#include "expected_texts.h"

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

} // namespace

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
