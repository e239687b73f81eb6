/*
 * Runs a program with its three standard streams on pipes, whose other ends the test holds.
 * start_piped forks and returns those ends, feed and read_until carry on the dialogue, and finish
 * closes what is still open and collects the exit status. finish comes last, once for each
 * program, as it reaps the child.
 */
#include "piped_program.h"

#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "process_probe.h"

namespace {

constexpr int patience_ms = 20000;

void set_mode(int fd, pipe_mode mode)
{
    if (mode == pipe_mode::non_blocking)
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void close_if_open(int& fd)
{
    if (fd >= 0)
        close(fd);
    // The -1 makes a second close do nothing, where the old number might by then belong to another
    // file.
    fd = -1;
}

} // namespace

piped_program start_piped(pipe_mode input, pipe_mode output, const char* const argv[])
{
    // A program that ends before it has read everything must not take the test down.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0)
        std::abort();
    // O_NONBLOCK belongs to one end of a pipe: the test's ends stay blocking.
    set_mode(in[0], input);
    set_mode(out[1], output);
    const char* const program[] = {"pobblewick", nullptr};
    pid_t child = fork();
    if (child == 0) {
        dup2(in[0], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // The originals must go after dup2: while the child held in[1] itself, its standard input
        // would never reach an end.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]})
            close(fd);
        // An ignored signal stays ignored across exec, so the program would otherwise inherit the
        // test's setting.
        signal(SIGPIPE, SIG_DFL);
        execv(argv ? argv[0] : POBBLEWICK_BINARY, const_cast<char* const*>(argv ? argv : program));
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    return {child, in[1], out[0], err[0]};
}

void feed(const piped_program& program, std::string_view bytes)
{
    // A write may take only part of the bytes. When the pipe is full it blocks until the program
    // reads.
    while (!bytes.empty()) {
        ssize_t put = write(program.input, bytes.data(), bytes.size());
        if (put <= 0)
            return; // the program has gone
        bytes.remove_prefix(static_cast<std::size_t>(put));
    }
}

std::string read_until(int fd, std::string_view wanted)
{
    std::string got;
    // An empty wanted reads to the end of the stream. The patience starts anew with each chunk,
    // and on a timeout the caller gets what has come so far.
    while (wanted.empty() || !got.ends_with(wanted)) {
        pollfd ready{fd, POLLIN, 0};
        if (poll(&ready, 1, patience_ms) <= 0)
            break;
        char buffer[65536];
        ssize_t size = read(fd, buffer, sizeof buffer);
        if (size <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(size));
    }
    return got;
}

int bytes_waiting(int fd)
{
    int count = 0;
    ioctl(fd, FIONREAD, &count);
    return count;
}

int pipe_capacity(int fd)
{
    return fcntl(fd, F_GETPIPE_SZ);
}

int finish(piped_program& program)
{
    // Closing the input gives the program its end of input. The outputs close before the wait too,
    // so a program stuck on a full pipe gets a write error or SIGPIPE instead of hanging; what the
    // test wants to read, it must read before.
    close_if_open(program.input);
    close_if_open(program.output);
    close_if_open(program.errors);
    // After a kill, the status returned tells of SIGKILL, so a hang shows up in the caller's
    // check.
    if (!eventually([&] { return has_ended(program.child); }))
        kill(program.child, SIGKILL);
    int status = 0;
    waitpid(program.child, &status, 0);
    return status;
}
