// Thousands of generated sessions, each compared byte for byte with an
// independent model of the dialogue that works on the input as a plain string.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "captured_dialogue.h"
#include "command_loop.h"
#include "program_runner.h"

namespace {

// The state of one modelled session. at only moves forward, so what one read leaves is the start
// of the next, and ended is set once a read meets the end of input with nothing but blanks before
// it. input is a view: the string behind it must outlive the model.
struct model {
    std::string_view input;
    std::size_t at = 0;
    bool ended = false;
    std::string output;
};

// A NUL byte is not among the six blanks, so the three bytes of "a\0b" count as one word.
bool blank(char c)
{
    return std::string_view(" \t\n\v\f\r").find(c) != std::string_view::npos;
}

bool next_word(model& m, std::string& word)
{
    while (m.at < m.input.size() && blank(m.input[m.at]))
        ++m.at;
    // Sets ended and returns false in one expression; word keeps its former value then.
    if (m.at == m.input.size())
        return !(m.ended = true);
    std::size_t start = m.at;
    while (m.at < m.input.size() && !blank(m.input[m.at]))
        ++m.at;
    // A word that the end of input cuts off still counts. at stays on the blank after the word, so
    // further words of the same line go to whichever read comes next.
    word = m.input.substr(start, m.at - start);
    return true;
}

// Takes a single character and leaves the rest of its word unread. After "exit", the word "nyq"
// answers with 'n', and "yq" is then read as a command.
bool next_letter(model& m, char& letter)
{
    while (m.at < m.input.size() && blank(m.input[m.at]))
        ++m.at;
    if (m.at == m.input.size())
        return !(m.ended = true);
    letter = m.input[m.at++];
    return true;
}

void list(model& m)
{
    m.output += "\n\nRecognized commands:\n\ncalc          calculate\nroot          become root"
                "\nhelp          list valid commands\nexit          exit the program"
                "\nquit          same as quit\ntux";
}

void root(model& m)
{
    std::string entry;
    for (;;) {
        m.output += "Enter root password:\n";
        // On the end of input this returns with ended set, which expected_output checks once the
        // command is done.
        if (!next_word(m, entry))
            return;
        if (entry == "q") {
            m.output += "Sure, give up.  Whatever--I'll be waiting when you get smarter.";
            return;
        }
        m.output += "Pff.  That password is SO obvious--try something harder.\n";
    }
}

void quiz(model& m)
{
    std::string a, b, c;
    m.output += "\n\nSay, do you like penguins? (y/n) ";
    if (!next_word(m, a))
        return;
    m.output += "Have you ever wanted to try Linux? (y/n) ";
    if (!next_word(m, b))
        return;
    m.output += "How about pudding?  Do you like tapioca? ";
    if (!next_word(m, c))
        return;
    // The answers form a three-bit index, penguins highest. "y", "n", "y" gives 4 + 0 + 1 = 5, the
    // reply that wonders about tapioca pudding. Only the exact word "y" counts as yes; "yes" and
    // "Y" count as no.
    int yes = (a == "y") * 4 + (b == "y") * 2 + (c == "y");
    const char* replies[8] = {
        "You must be a very angry person.  Perhaps you need a puppy to cheer you up!",
        "Ever tried playing football with a penguin?",
        "Well, two out of three istn't bad.  I prefer hamsters anyway.",
        "Don't get pudding on that keyboard!",
        "I like penguins, too.",
        "I wonder if penguins like tapioca pudding...",
        "Ah, so you DO know Tux!",
        "My, but you are a well-rounded individual!"};
    m.output += replies[yes];
    // Depends on the second answer alone, so it follows replies 0, 1, 4 and 5.
    if (b != "y")
        m.output += "\nYou really should consider at least looking at Linux.";
}

std::string expected_output(std::string_view input)
{
    model m;
    m.input = input;
    m.output = "\nPobblewick v0.01 alpha";
    // The command list comes at the start and again after an invalid letter at the leave question;
    // an 'n' goes back to the prompt without it.
    bool show_list = true;
    for (;;) {
        if (show_list)
            list(m);
        show_list = false;
        std::string word;
        for (;;) {
            m.output += "\n\nWhat is thy bidding, O Master?\n>";
            if (!next_word(m, word))
                return m.output + "\n";
            if (word == "quit" || word == "exit")
                break;
            if (word == "help")
                list(m);
            else if (word == "calc")
                m.output += "Calculate??  Calculate?????  Go f*** yourself, I ain't doin' no "
                            "calculations for ya!!";
            else if (word == "root")
                root(m);
            else if (word == "tux")
                quiz(m);
            else
                m.output += "Invalid command!";
            // root and quiz return nothing, so the end of input inside them shows only here.
            // Without this check the model would put out one more prompt before the closing line
            // feed.
            if (m.ended)
                return m.output + "\n";
        }
        m.output += "\n\nDo you really want to leave? (y/n) ";
        char letter;
        if (!next_letter(m, letter))
            return m.output + "\n";
        if (letter == 'y')
            return m.output + "See ya 'round!";
        // For "maybe" the letter is 'm': the refusal and the list follow, and then "aybe" is read
        // as a command and is invalid.
        if (letter != 'n') {
            m.output += "Invalid data entry!";
            show_list = true;
        }
    }
}

// A session of words the dialogue knows and words it does not, with every
// kind of whitespace between them, ending anywhere.
std::string generate_session(std::mt19937& random)
{
    using namespace std::string_view_literals;
    // The sv suffix keeps the length of "a\0b", which would end at the NUL as a plain C string.
    // Near misses such as "hel", "calc2" and "Help" catch a comparison by prefix or without regard
    // to case.
    static constexpr std::string_view words[] = {
        "help"sv, "calc"sv,  "root"sv, "tux"sv, "quit"sv,    "exit"sv,    "y"sv,
        "n"sv,    "q"sv,     "Q"sv,    "yes"sv, "no"sv,      "maybe"sv,   "Help"sv,
        "HELP"sv, "calc2"sv, "tuxx"sv, "hel"sv, "quitter"sv, "hunter2"sv, "\xff\xfe"sv,
        "\x01"sv, "a\0b"sv,  "nyq"sv,  "ynq"sv, "Y"sv};
    static const char* const spaces[] = {" ", "\n", "\r\n", "\t", "  \v", "\f", "\n\n "};
    std::string session;
    // A count of 0 is allowed: unless "quit y" is added below, the session is then empty and ends
    // at the first prompt.
    int count = std::uniform_int_distribution<>(0, 40)(random);
    for (int i = 0; i < count; ++i) {
        std::size_t pick =
            std::uniform_int_distribution<std::size_t>(0, std::size(words) - 1)(random);
        session += words[pick];
        // Between two words there is always a separator; after the last one only half the time, so
        // that input also ends right behind a word.
        if (i + 1 < count || random() % 2)
            session += spaces[random() % std::size(spaces)];
    }
    // About one session in three gets this ending, which leaves the program if it arrives at the
    // command prompt. Without a separator before it, it joins the last word: "help" becomes
    // "helpquit".
    if (random() % 3 == 0)
        session += "quit y";
    return session;
}

TEST(generated_sessions, the_dialogue_matches_the_model)
{
    // The fixed seed makes each run draw the same sessions, so a failure comes back on the next
    // run.
    std::mt19937 random(20261222);
    for (int i = 0; i < 5000; ++i) {
        std::string input = generate_session(random);
        captured_dialogue run = run_captured(input, [] { run_command_loop(); });
        // Stops at the first mismatch and prints the input with its control bytes escaped.
        ASSERT_EQ(run.output, expected_output(input)) << "input: " << testing::PrintToString(input);
    }
}

TEST(generated_sessions, the_program_matches_the_model)
{
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::string input = generate_session(random);
        program_run run = run_program(input);
        ASSERT_EQ(run.output, expected_output(input)) << "input: " << testing::PrintToString(input);
        // Both ways out of the dialogue, the confirmed leave and the end of input, must give
        // status 0.
        ASSERT_EQ(run.exit_code, 0);
    }
}

} // namespace
