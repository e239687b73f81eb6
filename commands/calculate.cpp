/*
 * Writes a fixed refusal in two pieces and reads nothing.
 */
#include "commands.h"

#include "console_io.h"

std::string calculate(std::string)
{
    write_text("Calculate??  Calculate?????  Go f*** yourself, I ain't");
    write_text(" doin' no calculations for ya!!");
    return {};
}
