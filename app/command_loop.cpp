#include "command_loop.h"

#include <string>
#include <string_view>

#include "commands.h"
#include "console_io.h"

namespace {

// Values of loop_state; the loop runs while it is not negative.
constexpr int menu = 0;
constexpr int prompting = 1;
constexpr int leaving = -1;

struct command_row {
    std::string_view word;
    command_handler handler; // none for the rows the loop handles itself
    int next_state;
};

// Compared exactly and case-sensitively, in this order.
constexpr command_row command_table[] = {
    {"quit", nullptr,       menu     },
    {"exit", nullptr,       menu     },
    {"",     nullptr,       prompting},
    {"help", list_commands, prompting},
    {"calc", calculate,     prompting},
    {"root", become_root,   prompting},
    {"tux",  tux_quiz,      prompting},
};

// Carries out the row that matches word and returns the next loop_state.
int run_command(const std::string& word)
{
    for (const command_row& row : command_table) {
        if (row.word != word)
            continue;
        if (row.handler)
            write_text(row.handler(""));
        return row.next_state;
    }
    write_text("Invalid command!");
    return prompting;
}

// Answers the leave question and returns the next loop_state.
int answer_leaving(char letter)
{
    if (letter == 'y')
        return leaving;
    if (letter == 'n')
        return prompting;
    write_text("Invalid data entry!");
    return menu;
}

int end_of_input()
{
    write_text("\n");
    return 0;
}

} // namespace

int run_command_loop()
{
    write_text("\nPobblewick v0.01 alpha");
    int loop_state = menu;
    std::string command_word;
    char confirm_answer = 'a';

    while (loop_state >= 0) {
        if (loop_state == menu) {
            write_text(list_commands(" "));
            loop_state = prompting;
        }
        while (loop_state == prompting) {
            write_text("\n\nWhat is thy bidding, O Master?\n>");
            if (!read_word(command_word))
                return end_of_input();
            loop_state = run_command(command_word);
            if (input_ended())
                return end_of_input();
        }
        if (loop_state == menu) {
            write_text("\n\nDo you really want to leave? (y/n) ");
            if (!read_letter(confirm_answer))
                return end_of_input();
            loop_state = answer_leaving(confirm_answer);
        }
        if (loop_state == leaving)
            write_text("See ya 'round!");
    }
    return 0;
}
