#include "terminal_session.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "expected_texts.h"
#include "piped_program.h"
#include "process_probe.h"

namespace {

constexpr int patience_ms = 20000;

// Appends what the terminal shows within timeout_ms; false once nothing more
// will come (the last slave user has gone) or the time is up.
bool read_screen(terminal_session& session, int timeout_ms)
{
    pollfd ready{session.master, POLLIN, 0};
    int got = poll(&ready, 1, timeout_ms);
    if (got <= 0)
        return false;
    char buffer[4096];
    ssize_t size = read(session.master, buffer, sizeof buffer);
    if (size <= 0)
        return false;
    session.screen.append(buffer, static_cast<std::size_t>(size));
    return true;
}

bool ends_with(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Whether the program writes the root password prompt next, wherever it
// writes (see to_root_prompt).
bool root_prompt_shown(terminal_session& session, const std::function<bool()>& written)
{
    using expected::root_prompt;
    if (written)
        return eventually(written);
    if (session.output >= 0)
        return read_until(session.output, root_prompt) == root_prompt;
    return ends_with(screen_until(session, on_screen(root_prompt)), on_screen(root_prompt));
}

} // namespace

terminal_session::terminal_session(terminal_session&& other) noexcept
    : master(std::exchange(other.master, -1)), slave(std::exchange(other.slave, -1)),
      jobs(std::exchange(other.jobs, -1)), output(std::exchange(other.output, -1)),
      child(other.child), program(other.program), screen(std::move(other.screen)),
      passed(other.passed)
{
}

terminal_session::~terminal_session()
{
    if (master >= 0)
        close(master);
    if (slave >= 0)
        close(slave);
    if (jobs >= 0)
        close(jobs);
    if (output >= 0)
        close(output);
}

terminal_session start_on_terminal(const char* path, const char* const argv[], terminal_start how)
{
    terminal_session session;
    if (openpty(&session.master, &session.slave, nullptr, nullptr, nullptr) != 0)
        std::abort();
    session.child = fork();
    if (session.child == 0) {
        close(session.master);
        setsid();
        if (how.controlling)
            ioctl(session.slave, TIOCSCTTY, 0);
        run_on_slave(session.slave, path, argv, how);
    }
    session.program = session.child;
    return session;
}

terminal_session start_writing_to_a_pipe(const char* path, const char* const argv[],
                                         terminal_start how)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        std::abort();
    how.output = ends[1];
    terminal_session session = start_on_terminal(path, argv, how);
    close(ends[1]);
    session.output = ends[0];
    return session;
}

void run_on_slave(int slave, const char* path, const char* const argv[], const terminal_start& how)
{
    for (int fd = 0; fd < 3; ++fd)
        dup2(fd == STDOUT_FILENO && how.output >= 0 ? how.output : slave, fd);
    if (slave > STDERR_FILENO)
        close(slave);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    if (how.ignored != 0)
        signal(how.ignored, SIG_IGN);
    if (how.in_child)
        how.in_child();
    execv(path, const_cast<char* const*>(argv));
    _exit(127);
}

std::string screen_until(terminal_session& session, std::string_view wanted)
{
    while (!ends_with(std::string_view(session.screen).substr(session.passed), wanted))
        if (!read_screen(session, patience_ms))
            break;
    std::string fresh = session.screen.substr(session.passed);
    session.passed = session.screen.size();
    return fresh;
}

int wait_for_exit(terminal_session& session)
{
    // The slave side stays open here, so the end of the screen is not seen;
    // read until the child has gone and nothing more is pending.
    int status = 0;
    for (int waited = 0; waited < patience_ms; waited += 10) {
        while (read_screen(session, 0)) {
        }
        if (waitpid(session.child, &status, WNOHANG) == session.child) {
            while (read_screen(session, 0)) {
            }
            return status;
        }
        read_screen(session, 10);
    }
    kill(session.child, SIGKILL);
    waitpid(session.child, &status, 0);
    return -1;
}

bool leaves_with_status_0(terminal_session& session)
{
    type_keys(session, "quit\ry\r");
    int status = wait_for_exit(session);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void type_keys(const terminal_session& session, std::string_view keys)
{
    if (write(session.master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size()))
        std::abort();
}

bool to_root_prompt(terminal_session& session, const std::function<bool()>& written)
{
    type_keys(session, "root\r");
    if (!root_prompt_shown(session, written))
        return false;
    // Not only written the prompt: waiting in the read after it.
    return eventually([&] { return !echo_is_on(session) && is_asleep(session.program); });
}

bool to_root_prompt_from_the_start(terminal_session& session)
{
    using expected::first_screen, expected::prompt;
    bool first = session.output >= 0
                     ? read_until(session.output, prompt) == first_screen
                     : screen_until(session, on_screen(prompt)) == on_screen(first_screen);
    return first && to_root_prompt(session);
}

bool echo_is_on(const terminal_session& session)
{
    termios settings{};
    tcgetattr(session.slave, &settings);
    return (settings.c_lflag & ECHO) != 0;
}

bool echo_becomes(const terminal_session& session, bool on)
{
    for (int waited = 0; waited < patience_ms && echo_is_on(session) != on; waited += 10)
        usleep(10000);
    return echo_is_on(session) == on;
}

termios settings_of(const terminal_session& session)
{
    termios settings{};
    tcgetattr(session.slave, &settings);
    return settings;
}

bool same_settings(const termios& one, const termios& other)
{
    return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag &&
           one.c_cflag == other.c_cflag && one.c_lflag == other.c_lflag &&
           std::equal(std::begin(one.c_cc), std::end(one.c_cc), std::begin(other.c_cc));
}

std::string on_screen(std::string_view text)
{
    std::string shown;
    for (char c : text) {
        if (c == '\n')
            shown += '\r';
        shown += c;
    }
    return shown;
}
