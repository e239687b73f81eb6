#include "end_of_input.h"

bool ends_input(std::string_view read, bool from_console)
{
    constexpr char ctrl_z = '\x1a';
    return read.empty() || (from_console && read.front() == ctrl_z);
}

std::size_t read_console_line(char* buffer, std::size_t size,
                              console_read (*read)(char* buffer, std::size_t size),
                              void (*wait_for_the_handler)())
{
    for (;;) {
        console_read once = read(buffer, size);
        if (!once.succeeded)
            return 0;
        if (!once.cut_short)
            return ends_input(std::string_view(buffer, once.got), true) ? 0 : once.got;
        // Never taken as the end of input, which would race the handler to
        // exit with status 0.
        wait_for_the_handler();
    }
}
