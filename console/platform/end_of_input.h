// How a read of a Windows console or pipe tells that the input has ended, and
// how a console read cut short by Ctrl-C goes on: rules of their own, in
// portable code, so that they can be tested anywhere.
#pragma once

#include <cstddef>
#include <string_view>

// Whether one read of standard input that returned these bytes means the end
// of input: a read that returns nothing always does; at a console, so does a
// line that begins with Ctrl-Z (the byte 0x1A), as Windows consoles mark the
// end. From a pipe or a file, 0x1A is a byte like any other.
bool ends_input(std::string_view read, bool from_console);

// What one read of a console (ReadConsoleA) gave: whether it succeeded, how
// many bytes it read, and whether Ctrl-C or Ctrl-Break cut it short, which
// leaves it with nothing read.
struct console_read {
    bool succeeded;
    std::size_t got;
    bool cut_short;
};

// One line of a console, read into buffer by read: the line's length, or 0 at
// the end of input (a failed read, a read of nothing, a line that ends_input).
// A read cut short is neither: the control handler ends the program meanwhile,
// on a thread of its own, so read is called again only once
// wait_for_the_handler has returned (where Ctrl-C is ignored, the handler
// never comes and the reading goes on).
std::size_t read_console_line(char* buffer, std::size_t size,
                              console_read (*read)(char* buffer, std::size_t size),
                              void (*wait_for_the_handler)());
