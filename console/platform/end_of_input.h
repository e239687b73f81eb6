// How a read of a Windows console or pipe tells that the input has ended: a
// rule of its own, in portable code, so that it can be tested anywhere.
#pragma once

#include <string_view>

// Whether one read of standard input that returned these bytes means the end
// of input: a read that returns nothing always does; at a console, so does a
// line that begins with Ctrl-Z (the byte 0x1A), as Windows consoles mark the
// end. From a pipe or a file, 0x1A is a byte like any other.
bool ends_input(std::string_view read, bool from_console);
