// The started program on POSIX systems: fork and exec, its standard streams
// on pipes, files or the slave side of a pseudo-terminal, and one loop that
// feeds it and takes what it writes. The end of the program is learnt from
// waitpid, never from the end of its pipes: a program may hand them on to
// processes that outlive it (Wine's server does).

#include "child_process.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using clock_type = std::chrono::steady_clock;

// How long a wait goes on while nothing moves: long enough for Wine to set
// up a new prefix, or qemu to start a program, on a busy machine, where a
// step of a dialogue takes well under a second.
constexpr auto patience = std::chrono::seconds(60);

// How often a wait looks whether the process has ended.
constexpr int check_every_ms = 10;

// What fg and bg ask of a job's leader.
constexpr char foreground = 'f';
constexpr char background = 'b';

// The test cannot go on without the pipes or the process: says why, and stops.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "child process: %s failed: %s\n", what, std::strerror(errno));
    std::abort();
}

// Closes fd if it is open, and forgets it.
void close_if_open(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

// Whether fd is ready for events within timeout_ms.
bool ready(int fd, short events, int timeout_ms)
{
    pollfd wanted{fd, events, 0};
    return poll(&wanted, 1, timeout_ms) > 0;
}

// What the child's standard streams become (-1: none), and the test's ends.
struct wiring {
    int child_end[3] = {-1, -1, -1};
    int test_end[3] = {-1, -1, -1};
};

// A pipe whose ends are closed on exec: the child's end is moved into place.
void make_pipe(wiring& w, int stream, bool non_blocking)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        fail("pipe2");
    bool child_reads = stream == STDIN_FILENO;
    w.child_end[stream] = ends[child_reads ? 0 : 1];
    w.test_end[stream] = ends[child_reads ? 1 : 0];
    if (non_blocking)
        fcntl(w.child_end[stream], F_SETFL, O_NONBLOCK);
}

// A copy of fd, closed on exec.
int copy_of(int fd)
{
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0)
        fail("a copy of a descriptor");
    return copy;
}

// Sets up one standard stream as how says; terminal is the slave side, if any.
void wire(wiring& w, int stream, stream_to to, const process_settings& how, int terminal)
{
    if (to == stream_to::terminal_or_pipe && terminal >= 0)
        w.child_end[stream] = terminal;
    else if (to == stream_to::terminal_or_pipe || to == stream_to::pipe)
        make_pipe(w, stream, false);
    else if (to == stream_to::non_blocking_pipe)
        make_pipe(w, stream, true);
    else if (to == stream_to::unwritable)
        w.child_end[stream] = open("/dev/full", O_WRONLY | O_CLOEXEC);
    else if (to == stream_to::unread_pipe) {
        make_pipe(w, stream, false);
        close_if_open(w.test_end[stream]);
    } else if (to == stream_to::file)
        w.child_end[stream] = copy_of(how.output_file);
    else if (to == stream_to::inherited)
        w.child_end[stream] = copy_of(stream);
    else if (to != stream_to::closed) {
        errno = EINVAL;
        fail("a kind of stream that only Windows has");
    }
}

// In the child: makes the ends its standard streams 0, 1 and 2, whatever
// descriptors they are now (the test's own 0 to 2 may have been closed).
void become_standard_streams(const wiring& w, int terminal)
{
    int lifted[3];
    for (int stream = 0; stream < 3; ++stream)
        lifted[stream] =
            w.child_end[stream] < 0 ? -1 : fcntl(w.child_end[stream], F_DUPFD_CLOEXEC, 3);
    for (int stream = 0; stream < 3; ++stream) {
        if (lifted[stream] < 0)
            close(stream);
        else
            dup2(lifted[stream], stream);
    }
    if (terminal > STDERR_FILENO)
        close(terminal);
}

// In the child: every signal as a login leaves it, but for the one ignored.
void default_signals(int ignored)
{
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig = 1; sig < NSIG; ++sig)
        signal(sig, SIG_DFL);
    if (ignored != 0)
        signal(ignored, SIG_IGN);
}

// Whether an environment entry sets the variable name (given as "NAME=").
bool sets(const std::string& entry, std::string_view name)
{
    return std::string_view(entry).starts_with(name);
}

// The test's environment, changed as how says, with HOME at home if given.
std::vector<std::string> environment_for(const process_settings& how, const std::string& home)
{
    std::vector<std::string> dropped = {"HISTFILE=", "INPUTRC=", "ENV=", "BASH_ENV=", "HOME="};
    if (home.empty())
        dropped.clear();
    for (const std::string& entry : how.environment)
        dropped.push_back(entry.substr(0, entry.find('=') + 1));
    std::vector<std::string> entries;
    for (char** variable = environ; *variable; ++variable) {
        std::string entry = *variable;
        if (std::none_of(dropped.begin(), dropped.end(),
                         [&](const std::string& name) { return sets(entry, name); }))
            entries.push_back(entry);
    }
    entries.insert(entries.end(), how.environment.begin(), how.environment.end());
    if (!home.empty())
        entries.push_back("HOME=" + home);
    return entries;
}

// Pointers to the words, null ended, as exec takes them.
std::vector<char*> null_ended(std::vector<std::string>& words)
{
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Everything the child needs, made before the fork: after it, the child only
// makes calls.
struct launch {
    const process_settings& how;
    wiring streams;
    int slave = -1;
    std::vector<std::string> words, environment;
};

// In the child: becomes the program, as launch says.
[[noreturn]] void become_program(launch& l, bool leads_a_session)
{
    if (leads_a_session) {
        setsid();
        if (l.how.terminal == terminal_use::controlling)
            ioctl(l.slave, TIOCSCTTY, 0);
    }
    become_standard_streams(l.streams, l.slave);
    default_signals(l.how.ignored_signal);
    if (!l.how.working_directory.empty() && chdir(l.how.working_directory.c_str()) != 0)
        _exit(126);
    if (l.how.in_child)
        l.how.in_child();
    std::vector<char*> argv = null_ended(l.words), envp = null_ended(l.environment);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

// Ends the leader as its job ended.
[[noreturn]] void end_as(int status)
{
    if (WIFSIGNALED(status)) {
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// The leader of a job, as a shell's job control, and no more: reports each
// stop of the job on control, taking the terminal back, and carries out fg
// and bg as they come from it. Unlike a shell it never changes the
// terminal's settings.
[[noreturn]] void lead(int tty, int control, pid_t job)
{
    for (;;) {
        int status = 0;
        if (waitpid(job, &status, WUNTRACED | WNOHANG) == job) {
            if (!WIFSTOPPED(status))
                end_as(status);
            tcsetpgrp(tty, getpgrp());
            if (write(control, &status, sizeof status) != sizeof status)
                _exit(126);
        }
        if (!ready(control, POLLIN, 5))
            continue;
        char what = 0;
        if (read(control, &what, 1) != 1) {
            kill(job, SIGKILL); // the test has gone
            _exit(126);
        }
        if (what == foreground)
            tcsetpgrp(tty, job);
        kill(-job, SIGCONT);
    }
}

// In the child: leads a session on the terminal, starts the program as its
// foreground job, tells the test the job's process ID on control, and leads.
[[noreturn]] void become_leader(launch& l, int control)
{
    setsid();
    ioctl(l.slave, TIOCSCTTY, 0);
    // As a shell: never stopped for taking the terminal, or by Ctrl-Z.
    for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP})
        signal(sig, SIG_IGN);
    pid_t job = fork();
    if (job == 0) {
        close(control);
        setpgid(0, 0);
        tcsetpgrp(l.slave, getpid());
        become_program(l, false);
    }
    setpgid(job, job);
    tcsetpgrp(l.slave, job);
    if (write(control, &job, sizeof job) != sizeof job)
        _exit(126);
    lead(l.slave, control, job);
}

// A terminal for the program, whose sides are closed on exec.
void open_terminal(child_process& child)
{
    if (openpty(&child.master, &child.slave, nullptr, nullptr, nullptr) != 0)
        fail("openpty");
    fcntl(child.master, F_SETFD, FD_CLOEXEC);
    fcntl(child.slave, F_SETFD, FD_CLOEXEC);
    child.screen.from = child.master;
}

// An empty folder for HOME, in the temporary folder.
std::string scratch_home()
{
    std::string name = std::filesystem::temp_directory_path() / "pobblewick-home-XXXXXX";
    if (!mkdtemp(name.data()))
        fail("mkdtemp");
    return name;
}

// Forks; the child becomes the program, or the leader of its job.
void fork_child(child_process& child, launch& l)
{
    int control[2] = {-1, -1};
    bool job = l.how.terminal == terminal_use::job;
    if (job && socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, control) != 0)
        fail("socketpair");
    child.pid = fork();
    if (child.pid < 0)
        fail("fork");
    if (child.pid == 0 && job) {
        close(control[0]);
        close(child.master);
        become_leader(l, control[1]);
    }
    if (child.pid == 0)
        become_program(l, l.how.terminal != terminal_use::none);
    child.program = child.pid;
    if (!job)
        return;
    close(control[1]);
    child.jobs = control[0];
    if (read(child.jobs, &child.program, sizeof child.program) != sizeof child.program)
        fail("reading the job's process ID");
}

// Notes whether the process has ended; returns whether it has.
bool has_ended(child_process& child)
{
    int status = 0;
    if (child.wait_status < 0 && waitpid(child.pid, &status, WNOHANG) == child.pid)
        child.wait_status = status;
    return child.wait_status >= 0;
}

// Takes what one output holds now, in one read; notes its end. Returns
// whether anything came.
bool take(received& r)
{
    if (r.from < 0 || r.ended || !ready(r.from, POLLIN, 0))
        return false;
    char buffer[65536];
    ssize_t got = read(r.from, buffer, sizeof buffer);
    if (got > 0)
        r.so_far.append(buffer, static_cast<std::size_t>(got));
    else if (got == 0 || errno != EINTR)
        r.ended = true; // a terminal with no program left at it says EIO
    return true;
}

// Writes as much of pending as the input takes now. Returns whether any went.
bool put(child_process& child, std::string_view& pending)
{
    if (pending.empty() || child.input < 0)
        return false;
    ssize_t written = write(child.input, pending.data(), pending.size());
    if (written > 0) {
        pending.remove_prefix(static_cast<std::size_t>(written));
        child.fed += static_cast<std::size_t>(written);
        return true;
    }
    if (errno != EAGAIN && errno != EINTR)
        close_if_open(child.input); // the program closed its end
    return false;
}

// Waits a little for something to move, and moves it: the input takes what
// it can of pending, every output gives what it holds. Returns whether
// anything moved.
bool step(child_process& child, std::string_view& pending)
{
    pollfd ends[4] = {
        {child.output.ended ? -1 : child.output.from, POLLIN,  0},
        {child.errors.ended ? -1 : child.errors.from, POLLIN,  0},
        {child.screen.ended ? -1 : child.screen.from, POLLIN,  0},
        {pending.empty() ? -1 : child.input,          POLLOUT, 0},
    };
    poll(ends, 4, check_every_ms);
    bool moved = take(child.output);
    moved = take(child.errors) || moved;
    moved = take(child.screen) || moved;
    return put(child, pending) || moved;
}

// Takes everything the outputs hold, once the program has ended.
void take_the_rest(child_process& child)
{
    while (take(child.output) || take(child.errors) || take(child.screen)) {
    }
}

// Keeps moving bytes until done() holds, nothing has moved for a while, or,
// if waits_for_the_end, the process has ended (everything it wrote then
// taken); returns done(). A terminal echoes what is typed at it even with
// no program left there.
template <typename Done>
bool move_until(child_process& child, std::string_view& pending, Done done,
                bool waits_for_the_end = true)
{
    auto last_moved = clock_type::now();
    while (!done()) {
        if (waits_for_the_end && has_ended(child)) {
            take_the_rest(child);
            return done();
        }
        if (step(child, pending))
            last_moved = clock_type::now();
        else if (clock_type::now() - last_moved > patience)
            return done();
    }
    return true;
}

// Kills the process, and its job if it leads one, and waits for its end.
void kill_and_reap(child_process& child)
{
    if (child.program > 0 && child.program != child.pid)
        kill(child.program, SIGKILL);
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &child.wait_status, 0);
}

// The bytes of one of the program's outputs.
received& received_from(child_process& child, from output)
{
    return output == from::output   ? child.output
           : output == from::errors ? child.errors
                                    : child.screen;
}

// The signal that stopped the job, as its leader tells, or 0.
int stop_told_by_the_leader(const child_process& child)
{
    int status = 0;
    if (!ready(child.jobs, POLLIN, static_cast<int>(patience / std::chrono::milliseconds(1))) ||
        read(child.jobs, &status, sizeof status) != sizeof status)
        return 0;
    return WSTOPSIG(status);
}

// The signal that stopped the process, as waitpid tells, or 0 once it has
// ended or nothing has happened for a while.
int stop_seen(child_process& child)
{
    for (auto start = clock_type::now(); clock_type::now() - start < patience;) {
        int status = 0;
        pid_t seen = waitpid(child.pid, &status, WUNTRACED | WNOHANG);
        if (seen == child.pid && WIFSTOPPED(status))
            return WSTOPSIG(status);
        if (seen == child.pid)
            child.wait_status = status;
        if (seen != 0)
            return 0;
        poll(nullptr, 0, check_every_ms);
    }
    return 0;
}

} // namespace

child_process::child_process(child_process&& other) noexcept
    : pid(std::exchange(other.pid, -1)), program(std::exchange(other.program, -1)),
      input(std::exchange(other.input, -1)), fed(other.fed), output(std::move(other.output)),
      errors(std::move(other.errors)), screen(std::move(other.screen)),
      master(std::exchange(other.master, -1)), slave(std::exchange(other.slave, -1)),
      jobs(std::exchange(other.jobs, -1)), wait_status(other.wait_status),
      home(std::exchange(other.home, {}))
{
    other.output.from = other.errors.from = other.screen.from = -1;
}

child_process::~child_process()
{
    if (pid > 0 && !has_ended(*this))
        kill_and_reap(*this);
    for (int* fd : {&input, &output.from, &errors.from, &master, &slave, &jobs})
        close_if_open(*fd);
    std::error_code ignored;
    if (!home.empty())
        std::filesystem::remove_all(home, ignored);
}

child_process start(const process_settings& how)
{
    // A program that ends before it has read everything must not take the test down.
    signal(SIGPIPE, SIG_IGN);
    child_process child;
    if (how.terminal != terminal_use::none)
        open_terminal(child);
    if (how.own_home)
        child.home = scratch_home();
    launch l{how, {}, child.slave, how.command, environment_for(how, child.home)};
    wire(l.streams, STDIN_FILENO, how.input, how, child.slave);
    wire(l.streams, STDOUT_FILENO, how.output, how, child.slave);
    wire(l.streams, STDERR_FILENO, how.errors, how, child.slave);
    fork_child(child, l);
    for (int stream = 0; stream < 3; ++stream)
        if (l.streams.child_end[stream] != child.slave)
            close_if_open(l.streams.child_end[stream]);
    child.input = l.streams.test_end[STDIN_FILENO];
    child.output.from = l.streams.test_end[STDOUT_FILENO];
    child.errors.from = l.streams.test_end[STDERR_FILENO];
    if (child.input >= 0)
        fcntl(child.input, F_SETFL, O_NONBLOCK);
    return child;
}

bool send(child_process& child, std::string_view bytes)
{
    // As much as the pipe takes at once first: the test reads nothing yet.
    put(child, bytes);
    return move_until(child, bytes, [&] { return bytes.empty() || child.input < 0; }) &&
           bytes.empty();
}

void type_keys(const child_process& child, std::string_view keys)
{
    while (!keys.empty()) {
        ssize_t written = write(child.master, keys.data(), keys.size());
        if (written <= 0 && errno != EINTR)
            fail("typing at the terminal");
        keys.remove_prefix(written > 0 ? static_cast<std::size_t>(written) : 0);
    }
}

std::string read_until(child_process& child, from output, std::string_view wanted)
{
    received& r = received_from(child, output);
    auto fresh = [&] { return std::string_view(r.so_far).substr(r.handed); };
    std::string_view nothing;
    move_until(
        child, nothing, [&] { return r.ended || (!wanted.empty() && fresh().ends_with(wanted)); },
        output != from::screen);
    std::string got(fresh());
    r.handed = r.so_far.size();
    return got;
}

void stop_reading(child_process& child, from output)
{
    received& r = received_from(child, output);
    close_if_open(r.from);
    r.ended = true;
}

int finish(child_process& child)
{
    close_if_open(child.input);
    std::string_view nothing;
    if (move_until(child, nothing, [&] { return child.wait_status >= 0; })) {
        take_the_rest(child);
        return child.wait_status;
    }
    kill_and_reap(child);
    take_the_rest(child);
    return -1;
}

int stopped_by(child_process& child)
{
    return child.jobs >= 0 ? stop_told_by_the_leader(child) : stop_seen(child);
}

void continue_in_foreground(const child_process& child)
{
    if (write(child.jobs, &foreground, 1) != 1)
        fail("fg");
}

void continue_in_background(const child_process& child)
{
    if (write(child.jobs, &background, 1) != 1)
        fail("bg");
}

process_ending ending_of(child_process& child)
{
    int status = finish(child);
    return {child.output.so_far,
            child.errors.so_far,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1,
            WIFSIGNALED(status) ? WTERMSIG(status) : 0,
            child.fed,
            status == -1};
}

process_ending run_to_end(const process_settings& how, const std::vector<std::string>& pieces)
{
    child_process child = start(how);
    for (const std::string& piece : pieces)
        if (!send(child, piece))
            break;
    return ending_of(child);
}
