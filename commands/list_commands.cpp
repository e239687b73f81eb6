#include "commands.h"

#include "console_io.h"

std::string list_commands(std::string)
{
    // Every line starts with its own line feed, so the list ends right after
    // "tux" and whatever comes next decides the line break.
    write_text("\n\nRecognized commands:\n");
    write_text("\ncalc          calculate");
    write_text("\nroot          become root");
    write_text("\nhelp          list valid commands");
    write_text("\nexit          exit the program");
    write_text("\nquit          same as quit");
    write_text("\ntux");
    return {};
}
