// The command handlers. Each follows command_handler: it ignores its argument,
// does all of its own reading and writing, and returns the empty text.
#pragma once

#include <string>
#include <string_view>

// Lists the command words with a line on each.
std::string list_commands(std::string);

// Refuses, rudely, to calculate anything.
std::string calculate(std::string);

// Asks for the root password and refuses every entry until give_up_word.
std::string become_root(std::string);

// The only entry that ends the root password prompt. It grants nothing.
inline constexpr std::string_view give_up_word = "q";

// Asks three yes/no questions and replies to the combination of answers.
std::string tux_quiz(std::string);
