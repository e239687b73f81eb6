#include "hidden_typing.h"

#include "platform.h"
#include "standard_streams.h"

// A test or a fuzzer that points std::cin at prepared text has no terminal to
// change, whatever standard input happens to be.
void hide_typing()
{
    if (reads_a_terminal())
        platform::hide_typing();
}

void show_typing()
{
    platform::show_typing();
}
