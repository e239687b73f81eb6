#include "end_of_input.h"

bool ends_input(std::string_view read, bool from_console)
{
    constexpr char ctrl_z = '\x1a';
    return read.empty() || (from_console && read.front() == ctrl_z);
}
