// The console's calls on POSIX systems: read(2) and write(2) on descriptors 0,
// 1 and 2, and termios with signal handlers for the hidden entry.

#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>

#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The signals that end or stop the program while it waits at a terminal.
constexpr int watched_signals[] = {SIGINT,  SIGQUIT, SIGTERM, SIGHUP, SIGPIPE,
                                   SIGALRM, SIGTSTP, SIGTTIN, SIGTTOU};
constexpr int watched_count = static_cast<int>(std::size(watched_signals));

// What the signal handlers need to put the terminal back. It lives in static
// storage because a handler can reach nothing else; it is the program's only
// such state, and it is only changed with the watched signals blocked.
struct hidden_terminal {
    volatile std::sig_atomic_t hiding = 0;   // between hide_typing and show_typing
    volatile std::sig_atomic_t echo_off = 0; // the terminal's echo is off, by us
    termios normal{};                        // the settings to put back
    struct sigaction previous[watched_count] {};
    bool caught[watched_count]{}; // false for signals left ignored
};
hidden_terminal terminal;

bool is_stop_signal(int sig)
{
    return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
}

int index_of(int sig)
{
    int i = 0;
    while (watched_signals[i] != sig)
        ++i;
    return i;
}

sigset_t watched_set()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : watched_signals)
        sigaddset(&set, sig);
    return set;
}

sigset_t only(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    return set;
}

// Runs change with the watched signals blocked, so that no handler sees the
// terminal or the saved state half changed.
void with_watched_blocked(void (*change)())
{
    sigset_t watched = watched_set(), before;
    sigprocmask(SIG_BLOCK, &watched, &before);
    change();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A background process that changes the terminal is stopped, so only the
// foreground one does.
bool in_foreground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// Async-signal-safe: called from the handlers too.
void turn_echo_off()
{
    termios hidden;
    if (!in_foreground() || tcgetattr(STDIN_FILENO, &hidden) != 0)
        return;
    terminal.normal = hidden;
    hidden.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    // TCSANOW, not TCSAFLUSH: words typed ahead are the next entries.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &hidden) == 0)
        terminal.echo_off = 1;
}

// Async-signal-safe: called from the handlers too.
void turn_echo_back_on()
{
    if (!terminal.echo_off)
        return;
    tcsetattr(STDIN_FILENO, TCSANOW, &terminal.normal);
    terminal.echo_off = 0;
}

// Stops the program the way the signal would have, and hides typing again
// once it is continued.
void stop_for(int sig, const struct sigaction& handler)
{
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    sigaction(sig, &usual, nullptr);
    sigset_t just_this = only(sig), before;
    sigprocmask(SIG_UNBLOCK, &just_this, &before);
    raise(sig);
    // Continued.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    sigaction(sig, &handler, nullptr);
    if (terminal.hiding)
        turn_echo_off();
}

// Ends the program by the signal, with its usual status.
void end_by(int sig)
{
    sigaction(sig, &terminal.previous[index_of(sig)], nullptr);
    sigset_t just_this = only(sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    raise(sig);
}

void on_signal(int sig)
{
    int saved_errno = errno;
    turn_echo_back_on();
    struct sigaction handler;
    sigaction(sig, nullptr, &handler);
    if (is_stop_signal(sig))
        stop_for(sig, handler);
    else
        end_by(sig);
    errno = saved_errno;
}

void catch_signals()
{
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_mask = watched_set();
    // Restarted, not failed: a read interrupted by Ctrl-Z must go on after fg.
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < watched_count; ++i) {
        sigaction(watched_signals[i], nullptr, &terminal.previous[i]);
        // A signal ignored from the start (as under nohup) stays ignored.
        terminal.caught[i] = terminal.previous[i].sa_handler != SIG_IGN;
        if (terminal.caught[i])
            sigaction(watched_signals[i], &action, nullptr);
    }
}

void release_signals()
{
    for (int i = 0; i < watched_count; ++i)
        if (terminal.caught[i])
            sigaction(watched_signals[i], &terminal.previous[i], nullptr);
}

// Waits until fd is ready, for descriptors that were left in non-blocking mode.
void wait_for(int fd, short events)
{
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

} // namespace

namespace platform {

bool input_is_terminal()
{
    struct stat status;
    return fstat(STDIN_FILENO, &status) == 0 && S_ISCHR(status.st_mode) && isatty(STDIN_FILENO);
}

std::size_t read_input(char* buffer, std::size_t size)
{
    for (;;) {
        ssize_t got = read(STDIN_FILENO, buffer, size);
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (errno == EAGAIN)
            wait_for(STDIN_FILENO, POLLIN);
        else if (errno != EINTR)
            return 0; // unreadable or hung up: the end, never a retry
    }
}

const char* write_output(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = write(STDOUT_FILENO, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            wait_for(STDOUT_FILENO, POLLOUT);
        } else {
            return std::strerror(written < 0 ? errno : EIO);
        }
    }
    return nullptr;
}

void write_error_output(const char* data, std::size_t size)
{
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, data, size);
}

void hide_typing()
{
    if (terminal.hiding)
        return;
    with_watched_blocked([] {
        catch_signals();
        terminal.hiding = 1;
        turn_echo_off();
    });
}

void show_typing()
{
    if (!terminal.hiding)
        return;
    with_watched_blocked([] {
        turn_echo_back_on();
        terminal.hiding = 0;
        release_signals();
    });
}

} // namespace platform
