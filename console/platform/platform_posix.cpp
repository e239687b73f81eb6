// The console's calls on POSIX systems: read(2) and write(2) on descriptors 0,
// 1 and 2, termios with signal handlers for the hidden entry, and the limit on
// core dumps (with, where the system has that, the process made not dumpable:
// dumpable.h).

#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "dumpable.h"
#include "signals_of_some_systems.h"

namespace {

// What the program changes while an entry may be a secret, and what it needs
// to put everything back. It lives in static storage because a signal handler
// can reach nothing else; it is the program's only such state, and what the
// handlers read is only changed with every signal blocked.
struct hidden_entry_state {
    volatile std::sig_atomic_t hiding = 0;    // between hide_typing and show_typing
    volatile std::sig_atomic_t echo_off = 0;  // the terminal's echo is off, by us
    volatile std::sig_atomic_t waiting = 0;   // read_input waits for the user
    volatile std::sig_atomic_t continued = 0; // ... and was stopped and continued, hidden
    bool output_is_terminal = false;          // where a prompt written again is seen
    termios normal{};                         // the terminal's settings to put back
    struct sigaction previous[NSIG] {};       // what each caught signal did before
    bool caught[NSIG]{};
    rlimit core_limit{}; // to put back after stop_core_dumps
    bool core_limit_saved = false;
    bool dumpable_saved = false; // made not dumpable by stop_core_dumps
    // Core dumps could not all be stopped (dumpable::cores_stopped): a signal
    // that would write one ends the program by SIGKILL instead.
    volatile std::sig_atomic_t dumps_unstopped = 0;
};
hidden_entry_state entry;

constexpr tcflag_t echoing = ECHO | ECHONL;

// Whether the signal, left to its default action, ends or stops the program,
// and can be caught. The others are ignored by default, and SIGCONT goes on.
bool ends_or_stops(int sig)
{
    if (sig == status_request_signal()) // 0, no signal, where there is none
        return false;
    switch (sig) {
    case SIGKILL:
    case SIGSTOP:
    case SIGCONT:
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH:
        return false;
    default:
        return true;
    }
}

// Whether the signal's default action writes a core dump.
bool dumps_core(int sig)
{
    if (sig == emulator_trap_signal()) // 0, no signal, where there is none
        return true;
    switch (sig) {
    case SIGQUIT:
    case SIGILL:
    case SIGTRAP:
    case SIGABRT:
    case SIGBUS:
    case SIGFPE:
    case SIGSEGV:
    case SIGXCPU:
    case SIGXFSZ:
    case SIGSYS:
        return true;
    default:
        return false;
    }
}

bool is_stop(int sig)
{
    return sig == SIGTSTP || sig == SIGTTIN || sig == SIGTTOU;
}

bool is_ignored(const struct sigaction& action)
{
    return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

sigset_t only(int sig)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, sig);
    return set;
}

// Runs change with every signal blocked, so that no handler sees the terminal
// or the saved state half changed.
void with_signals_blocked(void (*change)())
{
    sigset_t every, before;
    sigfillset(&every);
    sigprocmask(SIG_BLOCK, &every, &before);
    change();
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// A background process that changes the terminal is stopped, so only the
// foreground one does. A terminal that is not the controlling one (the
// program runs in a session of its own on it) has no job control at all: it is
// the program's to change.
bool may_change_terminal()
{
    pid_t foreground = tcgetpgrp(STDIN_FILENO);
    return foreground == getpgrp() || (foreground < 0 && errno == ENOTTY);
}

// Hides typing. Returns whether that changed the terminal's settings, which
// after a stop means that someone else had the terminal meanwhile and set it
// back; false when typing was still hidden as the program left it, or cannot
// be hidden. Async-signal-safe: called from the handlers too.
bool turn_echo_off()
{
    termios now;
    if (!may_change_terminal() || tcgetattr(STDIN_FILENO, &now) != 0)
        return false;
    // Still as it was hidden (nobody put the terminal back while the program
    // was stopped): what to put back is what was saved then.
    if (entry.echo_off && (now.c_lflag & echoing) == 0)
        return false;
    entry.normal = now;
    termios hidden = now;
    // ECHONL too, or every Enter would still show.
    hidden.c_lflag &= ~echoing;
    // TCSANOW, not TCSAFLUSH: words typed ahead are the next entries.
    if (tcsetattr(STDIN_FILENO, TCSANOW, &hidden) != 0)
        return false;
    entry.echo_off = 1;
    return true;
}

// Async-signal-safe: called from the handlers too. From the background too:
// SIGTTOU is blocked wherever this runs, so the terminal can be changed.
void turn_echo_back_on()
{
    if (!entry.echo_off)
        return;
    tcsetattr(STDIN_FILENO, TCSANOW, &entry.normal);
    entry.echo_off = 0;
}

void on_signal(int sig);
void on_continue(int sig);

// A read that waits for the user learns that the prompt is to be shown again,
// where it can be seen.
void write_prompt_again()
{
    if (entry.waiting && entry.output_is_terminal)
        entry.continued = 1;
}

struct sigaction handler_for(int sig)
{
    struct sigaction action {};
    action.sa_handler = sig == SIGCONT ? on_continue : on_signal;
    sigfillset(&action.sa_mask);
    // No SA_RESTART: a read that waited when the program was stopped returns,
    // so that the prompt can be written again. The platform calls try again
    // after every other interruption.
    action.sa_flags = 0;
    return action;
}

// Lets the signal do what it did before hide_typing (end the program, or stop
// it), with the terminal put back first.
void on_signal(int sig)
{
    int saved_errno = errno;
    turn_echo_back_on();
    sigaction(sig, &entry.previous[sig], nullptr);
    sigset_t just_this = only(sig);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // An image of memory may hold an entry, and could not be stopped.
    if (entry.dumps_unstopped && dumps_core(sig))
        raise(SIGKILL);
    raise(sig);
    // Still here: continued after a stop, or the signal did not end the
    // program after all (Linux does not stop an orphaned process group). The
    // prompt goes on, hidden. The continue is held back by this handler's
    // mask, so it is pending only if the program really was stopped.
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    struct sigaction ours = handler_for(sig);
    sigaction(sig, &ours, nullptr);
    // Continued in the background, typing cannot be hidden yet, and the
    // prompt waits for the stop at the read and the fg after it.
    bool hidden_again = turn_echo_off();
    sigset_t pending;
    if (hidden_again && is_stop(sig) && sigpending(&pending) == 0 &&
        sigismember(&pending, SIGCONT) == 1)
        write_prompt_again();
    errno = saved_errno;
}

// Continued, whatever stopped the program (SIGSTOP cannot be caught), or sent
// a SIGCONT that followed no stop: typing is hidden again. The prompt is owed
// again only if someone else had the terminal meanwhile and put its settings
// back; a stop by one of the handled signals is seen to by on_signal.
void on_continue(int)
{
    int saved_errno = errno;
    if (turn_echo_off())
        write_prompt_again();
    errno = saved_errno;
}

void catch_signals()
{
    for (int sig = 1; sig < NSIG; ++sig) {
        entry.caught[sig] = false;
        if (!ends_or_stops(sig) && sig != SIGCONT)
            continue;
        // Fails for the numbers the C library keeps for its threads.
        if (sigaction(sig, nullptr, &entry.previous[sig]) != 0)
            continue;
        // A signal ignored from the start (as under nohup) stays ignored.
        // SIGCONT continues the program however it is set.
        if (sig != SIGCONT && is_ignored(entry.previous[sig]))
            continue;
        struct sigaction ours = handler_for(sig);
        entry.caught[sig] = sigaction(sig, &ours, nullptr) == 0;
    }
}

void release_signals()
{
    for (int sig = 1; sig < NSIG; ++sig)
        if (entry.caught[sig])
            sigaction(sig, &entry.previous[sig], nullptr);
}

// Waits until fd, left in non-blocking mode by whoever opened it, is ready.
// Returns false when it cannot be waited for.
bool wait_for(int fd, short events)
{
    pollfd ready{fd, events, 0};
    return poll(&ready, 1, -1) >= 0 || errno == EINTR;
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
        entry.waiting = 1;
        ssize_t got = read(STDIN_FILENO, buffer, size);
        bool may_retry =
            got < 0 && (errno == EINTR || (errno == EAGAIN && wait_for(STDIN_FILENO, POLLIN)));
        entry.waiting = 0;
        bool continued = entry.continued != 0;
        entry.continued = 0;
        if (got >= 0)
            return static_cast<std::size_t>(got);
        if (continued)
            return continued_while_waiting;
        if (!may_retry)
            return 0; // unreadable, hung up or not to be waited for: the end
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
            if (!wait_for(STDOUT_FILENO, POLLOUT))
                return std::strerror(errno);
        } else {
            return std::strerror(written < 0 ? errno : EIO);
        }
    }
    return nullptr;
}

void end_with_error(const char* message, std::size_t size)
{
    show_typing();
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message, size);
    // _Exit, not exit: a normal exit would try to flush the same output again.
    std::_Exit(1);
}

void hide_typing()
{
    if (entry.hiding)
        return;
    with_signals_blocked([] {
        entry.output_is_terminal = isatty(STDOUT_FILENO);
        catch_signals();
        entry.hiding = 1;
        turn_echo_off();
    });
}

void show_typing()
{
    if (!entry.hiding)
        return;
    with_signals_blocked([] {
        turn_echo_back_on();
        entry.hiding = 0;
        release_signals();
    });
}

void stop_core_dumps()
{
    if (entry.core_limit_saved || entry.dumpable_saved || entry.dumps_unstopped)
        return;
    rlimit limit;
    if (getrlimit(RLIMIT_CORE, &limit) == 0) {
        rlimit none = limit;
        // Only the soft limit: a hard one lowered could not be raised again.
        none.rlim_cur = 0;
        entry.core_limit = limit;
        entry.core_limit_saved = setrlimit(RLIMIT_CORE, &none) == 0;
    }
    entry.dumpable_saved = dumpable::stop();
    if (!dumpable::cores_stopped(entry.core_limit_saved))
        entry.dumps_unstopped = 1;
}

void allow_core_dumps()
{
    if (entry.core_limit_saved)
        setrlimit(RLIMIT_CORE, &entry.core_limit);
    if (entry.dumpable_saved)
        dumpable::allow_again();
    entry.core_limit_saved = false;
    entry.dumpable_saved = false;
    entry.dumps_unstopped = 0;
}

} // namespace platform
