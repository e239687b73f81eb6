// Thousands of generated sessions, each compared byte for byte with the
// independent model of the dialogue (dialogue_model.h).

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "captured_dialogue.h"
#include "command_loop.h"
#include "dialogue_model.h"
#include "expected_dialogues.h"
#include "expected_texts.h"
#include "program_under_test.h"

namespace {

using namespace expected;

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
        process_ending run = run_program({input});
        ASSERT_EQ(run.output, expected_output(input)) << "input: " << testing::PrintToString(input);
        ASSERT_EQ(run.exit_code, 0);
    }
}

} // namespace
