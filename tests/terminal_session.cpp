#include "terminal_session.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include <sys/wait.h>
#include <termios.h>

#include "expected_texts.h"
#include "process_probe.h"

namespace {

// Whether the program writes the root password prompt next, wherever it
// writes (see to_root_prompt).
bool root_prompt_shown(child_process& session, const std::function<bool()>& written)
{
    using expected::root_prompt;
    if (written)
        return eventually(written);
    if (session.output.from >= 0)
        return read_until(session, from::output, root_prompt) == root_prompt;
    return screen_until(session, on_screen(root_prompt)).ends_with(on_screen(root_prompt));
}

} // namespace

std::string screen_until(child_process& session, std::string_view wanted)
{
    return read_until(session, from::screen, wanted);
}

bool leaves_with_status_0(child_process& session)
{
    type_keys(session, "quit\ry\r");
    int status = finish(session);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool to_root_prompt(child_process& session, const std::function<bool()>& written)
{
    type_keys(session, "root\r");
    if (!root_prompt_shown(session, written))
        return false;
    // Not only written the prompt: waiting in the read after it.
    return eventually([&] { return !echo_is_on(session) && is_asleep(session.program); });
}

bool to_root_prompt_from_the_start(child_process& session)
{
    using expected::first_screen, expected::prompt;
    bool first = session.output.from >= 0
                     ? read_until(session, from::output, prompt) == first_screen
                     : screen_until(session, on_screen(prompt)) == on_screen(first_screen);
    return first && to_root_prompt(session);
}

bool echo_is_on(const child_process& session)
{
    termios settings{};
    tcgetattr(session.slave, &settings);
    return (settings.c_lflag & ECHO) != 0;
}

bool echo_becomes(const child_process& session, bool on)
{
    return eventually([&] { return echo_is_on(session) == on; });
}

termios settings_of(const child_process& session)
{
    termios settings{};
    tcgetattr(session.slave, &settings);
    return settings;
}

bool same_settings(const termios& one, const termios& other)
{
    // Line speeds are not compared.
    return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag &&
           one.c_cflag == other.c_cflag && one.c_lflag == other.c_lflag &&
           std::equal(std::begin(one.c_cc), std::end(one.c_cc), std::begin(other.c_cc));
}

std::string on_screen(std::string_view text)
{
    std::string shown;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb".
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}
