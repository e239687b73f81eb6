// The program's texts as the user sees them, written out once for the tests,
// byte for byte, so that a byte off in the program's own copy is caught.
#pragma once

#include <string>

namespace expected {

// Starts with a line feed and ends without one; each text that can follow brings its own line
// breaks, so adding one at the end here would shift all that comes after it.
inline const std::string banner = "\nPobblewick v0.01 alpha";
inline const std::string command_list = "\n\nRecognized commands:\n"
                                        "\ncalc          calculate"
                                        "\nroot          become root"
                                        "\nhelp          list valid commands"
                                        "\nexit          exit the program"
                                        "\nquit          same as quit"
                                        "\ntux";
// Ends in the bare ">" with no line feed, so tests can wait for output that ends with this text to
// know that the program is ready for a command.
inline const std::string prompt = "\n\nWhat is thy bidding, O Master?\n>";
// Joined from the strings above, which must stay defined before it: they are initialized in order
// of definition.
inline const std::string first_screen = banner + command_list + prompt;
inline const std::string invalid_command = "Invalid command!";
inline const std::string leave_question = "\n\nDo you really want to leave? (y/n) ";
inline const std::string invalid_letter = "Invalid data entry!";
inline const std::string farewell = "See ya 'round!";
inline const std::string calc_refusal =
    "Calculate??  Calculate?????  Go f*** yourself, I ain't doin' no calculations for ya!!";
// Only the first question brings line feeds. With piped input no answers are echoed, so in
// questions the three run on in one line.
inline const std::string penguins_question = "\n\nSay, do you like penguins? (y/n) ";
inline const std::string linux_question = "Have you ever wanted to try Linux? (y/n) ";
inline const std::string tapioca_question = "How about pudding?  Do you like tapioca? ";
inline const std::string questions = penguins_question + linux_question + tapioca_question;
inline const std::string nudge = "\nYou really should consider at least looking at Linux.";
// Ends with a line feed, unlike prompt, so an entry is typed on the line below. refusal ends with
// one too, which puts the repeated prompt on a line of its own.
inline const std::string root_prompt = "Enter root password:\n";
inline const std::string refusal = "Pff.  That password is SO obvious--try something harder.\n";
inline const std::string parting =
    "Sure, give up.  Whatever--I'll be waiting when you get smarter.";

} // namespace expected
