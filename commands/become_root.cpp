#include "commands.h"

#include <string_view>

#include "console_io.h"
#include "hidden_typing.h"

namespace {

constexpr std::string_view root_prompt = "Enter root password:\n";

// Asks until the give-up word is entered; false if the input ends first. Each
// entry is wiped as soon as it has been compared.
bool refuse_until_given_up()
{
    std::string entry;
    for (;;) {
        write_text(root_prompt);
        bool read = read_word(entry);
        bool given_up = read && entry == give_up_word;
        forget_entry(entry);
        if (!read)
            return false;
        if (given_up)
            return true;
        write_text("Pff.  That password is SO obvious--try something harder.\n");
    }
}

} // namespace

std::string become_root(std::string)
{
    // Whoever believes the prompt may type a real password: keep it off the
    // screen, out of memory and out of core dumps.
    hide_typing(root_prompt);
    bool gave_up = refuse_until_given_up();
    forget_entry_traces();
    show_typing();
    if (gave_up)
        write_text("Sure, give up.  Whatever--I'll be waiting when you get smarter.");
    return {};
}
