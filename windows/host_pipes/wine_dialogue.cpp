#include "wine_dialogue.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_probe.h"

namespace {

// For each wait: long enough for Wine to start a program, or set up a new
// prefix, on a busy machine, where a step of a dialogue takes well under a
// second. It runs from the start of each wait rather than of the program, as
// a test's own work between the waits (a scan of the program's memory) may
// take many seconds on a busy machine too.
constexpr auto time_limit = std::chrono::seconds(60);

// Wine's first program starts Wine's server and services, which inherit its
// standard handles and may keep them open long after it has ended: the end
// of the program is learnt from waitpid, never from the end of its pipes, and
// so the test checks for it this often.
constexpr int check_every_ms = 10;

void close_if_open(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}

bool has_exited(const wine_dialogue& dialogue)
{
    return dialogue.wait_status >= 0;
}

bool time_is_up(const wine_dialogue& dialogue)
{
    return std::chrono::steady_clock::now() >= dialogue.deadline;
}

void start_the_clock(wine_dialogue& dialogue)
{
    dialogue.deadline = std::chrono::steady_clock::now() + time_limit;
}

// Takes what waits in fd; closes it at its end.
void take(int& fd, std::string& into)
{
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            into.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        if (got == 0 || errno != EAGAIN)
            close_if_open(fd);
        return;
    }
}

// Waits a little for the pipes, moves what is ready (as much of pending as
// the input takes, everything that waits on output and error) and notes
// whether the program has ended. Returns false once the input cannot be
// written any more.
bool step(wine_dialogue& dialogue, std::string_view& pending)
{
    pollfd ready[3] = {
        {dialogue.output,                       POLLIN,  0},
        {dialogue.errors,                       POLLIN,  0},
        {pending.empty() ? -1 : dialogue.input, POLLOUT, 0},
    };
    poll(ready, 3, check_every_ms);
    // Read after the check for the end, so that all the program wrote before
    // it ended is taken.
    int status = 0;
    if (waitpid(dialogue.pid, &status, WNOHANG) == dialogue.pid)
        dialogue.wait_status = status;
    if (dialogue.output >= 0)
        take(dialogue.output, dialogue.output_so_far);
    if (dialogue.errors >= 0)
        take(dialogue.errors, dialogue.errors_so_far);
    if (pending.empty() || dialogue.input < 0)
        return dialogue.input >= 0;
    ssize_t put = write(dialogue.input, pending.data(), pending.size());
    if (put > 0)
        pending.remove_prefix(static_cast<std::size_t>(put));
    else if (put < 0 && errno != EAGAIN)
        close_if_open(dialogue.input); // the program closed its end
    return dialogue.input >= 0;
}

} // namespace

wine_dialogue start_under_wine()
{
    // A program that ends before it has read everything must not take the test down.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0)
        std::abort();
    wine_dialogue dialogue;
    dialogue.pid = fork();
    if (dialogue.pid < 0)
        std::abort();
    if (dialogue.pid == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        signal(SIGPIPE, SIG_DFL);
        // In the process started here: see windows/run_under_wine.sh.
        const char* const command[] = {"/bin/sh",
                                       POBBLEWICK_RUN_UNDER_WINE,
                                       "--in-this-process",
                                       POBBLEWICK_WINE_FOLDER,
                                       POBBLEWICK_WINE,
                                       POBBLEWICK_EXE,
                                       nullptr};
        execv(command[0], const_cast<char* const*>(command));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    dialogue.input = in[1];
    dialogue.output = out[0];
    dialogue.errors = err[0];
    for (int fd : {dialogue.input, dialogue.output, dialogue.errors})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return dialogue;
}

bool send(wine_dialogue& dialogue, std::string_view bytes)
{
    start_the_clock(dialogue);
    while (!bytes.empty()) {
        if (has_exited(dialogue) || time_is_up(dialogue) || !step(dialogue, bytes))
            return false;
    }
    return true;
}

bool wait_until_reading_after(wine_dialogue& dialogue, std::string_view wanted)
{
    start_the_clock(dialogue);
    std::string_view nothing;
    while (!has_exited(dialogue) && !time_is_up(dialogue)) {
        step(dialogue, nothing);
        if (dialogue.output_so_far.ends_with(wanted) && is_asleep(dialogue.pid))
            return true;
    }
    return false;
}

void stop_reading(wine_dialogue& dialogue)
{
    close_if_open(dialogue.output);
}

wine_ending finish(wine_dialogue& dialogue)
{
    close_if_open(dialogue.input);
    start_the_clock(dialogue);
    std::string_view nothing;
    while (!has_exited(dialogue) && !time_is_up(dialogue))
        step(dialogue, nothing);
    bool hung = !has_exited(dialogue);
    if (hung) {
        kill(dialogue.pid, SIGKILL);
        waitpid(dialogue.pid, &dialogue.wait_status, 0);
        step(dialogue, nothing);
    }
    close_if_open(dialogue.output);
    close_if_open(dialogue.errors);
    int status = dialogue.wait_status;
    return {dialogue.output_so_far, dialogue.errors_so_far,
            WIFEXITED(status) ? WEXITSTATUS(status) : -1, hung};
}

wine_ending run_under_wine(std::string_view input)
{
    wine_dialogue dialogue = start_under_wine();
    send(dialogue, input);
    return finish(dialogue);
}
