#include "commands.h"

#include <iterator>

#include "console_io.h"

namespace {

enum class answer { no, yes, any };

struct reply_row {
    answer penguins;
    answer linux;
    answer tapioca;
    std::string_view reply;
    std::string_view reply_end; // the second half, written separately
};

// Taken in order, the first row that matches gives the reply; together the
// rows answer each of the eight combinations exactly once.
using enum answer;
// clang-format off
constexpr reply_row reply_table[] = {
    {yes, yes, yes, "My, but you are a well-rounded individual!", ""},
    {no,  no,  no,  "You must be a very angry person.  Perhaps you need a puppy ", "to cheer you up!"},
    {yes, yes, any, "Ah, so you DO know Tux!", ""},
    {yes, any, yes, "I wonder if penguins like tapioca pudding...", ""},
    {any, yes, yes, "Don't get pudding on that keyboard!", ""},
    {yes, any, any, "I like penguins, too.", ""},
    {any, yes, any, "Well, two out of three istn't bad.  I prefer hamsters anyway.", ""},
    {any, any, yes, "Ever tried playing football with a penguin?", ""},
};
// clang-format on

// Only a lone lower-case y is yes; Y, yes and everything else are no.
bool is_yes(const std::string& word)
{
    return word == "y";
}

bool matches(answer expected, bool said_yes)
{
    return expected == any || (expected == yes) == said_yes;
}

bool row_matches(const reply_row& row, bool penguins, bool linux, bool tapioca)
{
    return matches(row.penguins, penguins) && matches(row.linux, linux) &&
           matches(row.tapioca, tapioca);
}

const reply_row& reply_for(bool penguins, bool linux, bool tapioca)
{
    // The last row is the one left when no earlier row matches.
    const reply_row* row = std::begin(reply_table);
    const reply_row* last = std::end(reply_table) - 1;
    while (row != last && !row_matches(*row, penguins, linux, tapioca))
        ++row;
    return *row;
}

} // namespace

std::string tux_quiz(std::string)
{
    std::string penguins, linux, tapioca;
    write_text("\n\nSay, do you like penguins? (y/n) ");
    if (!read_word(penguins))
        return {};
    write_text("Have you ever wanted to try Linux? (y/n) ");
    if (!read_word(linux))
        return {};
    write_text("How about pudding?  Do you like tapioca? ");
    if (!read_word(tapioca))
        return {};

    const reply_row& row = reply_for(is_yes(penguins), is_yes(linux), is_yes(tapioca));
    write_text(row.reply);
    write_text(row.reply_end);
    if (!is_yes(linux))
        write_text("\nYou really should consider at least looking at Linux.");
    return {};
}
