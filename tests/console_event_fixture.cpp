// console_event_fixture.exe EVENT
//
// At a console: hides typing as the root prompt does, then hands the program's
// control handler the console control event numbered EVENT, as Windows does
// when the console is closed (2), the user logs off (5) or the system shuts
// down (6); Wine's console sends none of these. Exits with 0 when the handler
// passed the event on to the next handler (the system's, which ends the
// process), 1 when it kept it, and 2 when typing was not hidden (no console).
// Ctrl-C (0) and Ctrl-Break (1) end it in the handler itself. The console
// test's keeper then reports the console's input mode.

#include <cstdlib>

#include <windows.h>

#include "console_events.h"
#include "platform.h"

int main(int argc, char** argv)
{
    if (argc != 2)
        return 125;
    HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    platform::hide_typing();
    DWORD mode = 0;
    if (!GetConsoleMode(input, &mode) || (mode & ENABLE_ECHO_INPUT))
        return 2;
    return platform::on_console_event(static_cast<DWORD>(std::atoi(argv[1]))) ? 1 : 0;
}
