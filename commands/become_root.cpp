#include "commands.h"

#include "console_io.h"

std::string become_root(std::string)
{
    std::string entry;
    for (;;) {
        write_text("Enter root password:\n");
        if (!read_word(entry))
            return {};
        if (entry == give_up_word)
            break;
        write_text("Pff.  That password is SO obvious--try something harder.\n");
    }
    write_text("Sure, give up.  Whatever--I'll be waiting when you get smarter.");
    return {};
}
