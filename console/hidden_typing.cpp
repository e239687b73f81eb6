#include "hidden_typing.h"

#include "platform.h"
#include "standard_streams.h"
#include "wipe.h"

void hide_typing(std::string_view prompt)
{
    platform::stop_core_dumps();
    // A test or a fuzzer that points std::cin at prepared text has no terminal
    // to change, whatever standard input happens to be.
    if (reads_a_terminal()) {
        write_again_after_stop(prompt);
        platform::hide_typing();
    }
}

void show_typing()
{
    platform::show_typing();
    write_again_after_stop({});
    platform::allow_core_dumps();
}

void forget_entry(std::string& entry)
{
    wipe(entry.data(), entry.size());
    entry.clear();
    wipe_taken_input();
}
