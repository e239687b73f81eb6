#include "commands.h"

#include "console_io.h"
#include "hidden_typing.h"

namespace {

// Asks until the give-up word is entered; false if the input ends first.
bool refuse_until_given_up()
{
    std::string entry;
    for (;;) {
        write_text("Enter root password:\n");
        if (!read_word(entry))
            return false;
        if (entry == give_up_word)
            return true;
        write_text("Pff.  That password is SO obvious--try something harder.\n");
    }
}

} // namespace

std::string become_root(std::string)
{
    // Whoever believes the prompt may type a real password: keep it off the screen.
    hide_typing();
    bool gave_up = refuse_until_given_up();
    show_typing();
    if (gave_up)
        write_text("Sure, give up.  Whatever--I'll be waiting when you get smarter.");
    return {};
}
