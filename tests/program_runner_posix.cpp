/*
 * Forks and execs the program with its standard streams on pipes, or on the substitutes the caller
 * chose, then feeds and drains it from one poll loop. The loop runs until both outputs have ended
 * and the input is closed; only then is the child reaped and its wait status split into exit code
 * and signal. A descriptor set to -1 marks a stream as closed, both for place in the child and for
 * poll in the parent.
 */
#include "program_runner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Moves fd to target in the child, or closes target when fd is negative.
void place(int fd, int target)
{
    if (fd < 0) {
        close(target);
        return;
    }
    // With fd already equal to target, dup2 would change nothing and the close would shut the
    // stream just set up.
    if (fd != target) {
        dup2(fd, target);
        close(fd);
    }
}

} // namespace

program_run run_program(const std::string& input, output_to output, input_from from)
{
    // A program that stops reading early must not take the test down with it.
    signal(SIGPIPE, SIG_IGN);
    int in[2], out[2], err[2], unread[2];
    if (pipe(in) != 0 || pipe(out) != 0 || pipe(err) != 0 || pipe(unread) != 0)
        std::abort();
    // Gone before the fork, so neither process holds a reading end and writes to unread[1] raise
    // SIGPIPE.
    close(unread[0]);

    pid_t child = fork();
    if (child == 0) {
        // A copy of in[1] kept here would stop the program from ever seeing the end of its input.
        close(in[1]);
        close(out[0]);
        close(err[0]);
        // An ignored signal stays ignored across exec.
        signal(SIGPIPE, SIG_DFL);
        if (from == input_from::closed) {
            close(in[0]);
            in[0] = -1;
        }
        if (output == output_to::unwritable) {
            close(out[1]);
            out[1] = open("/dev/full", O_WRONLY);
        } else if (output == output_to::closed) {
            close(out[1]);
            out[1] = -1;
        } else if (output == output_to::pipe_nobody_reads) {
            close(out[1]);
            out[1] = unread[1];
        }
        if (output != output_to::pipe_nobody_reads)
            close(unread[1]);
        place(in[0], STDIN_FILENO);
        place(out[1], STDOUT_FILENO);
        place(err[1], STDERR_FILENO);
        execl(POBBLEWICK_BINARY, "pobblewick", static_cast<char*>(nullptr));
        _exit(127);
    }
    // While the parent held these writing ends, its reads would never reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    close(unread[1]);

    // Feed the input and drain both outputs together, so that neither side
    // blocks on a full pipe.
    program_run run{};
    std::size_t fed = 0;
    int to_child = in[1];
    if (input.empty()) {
        close(to_child);
        to_child = -1;
    }
    int open_outputs = 2;
    while (open_outputs > 0 || to_child >= 0) {
        pollfd fds[3] = {
            {out[0],   POLLIN,  0},
            {err[0],   POLLIN,  0},
            {to_child, POLLOUT, 0}
        };
        if (poll(fds, 3, -1) < 0) {
            if (errno == EINTR)
                continue;
            std::abort();
        }
        for (int i = 0; i < 2; ++i) {
            // A hangup without data also gets through: read then returns 0 and the stream is
            // closed.
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[65536];
            ssize_t got = read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? run.output : run.errors).append(buffer, static_cast<std::size_t>(got));
            } else {
                close(fds[i].fd);
                (i == 0 ? out[0] : err[0]) = -1;
                --open_outputs;
            }
        }
        if (to_child >= 0 && fds[2].revents != 0) {
            ssize_t put = (fds[2].revents & POLLOUT)
                              ? write(to_child, input.data() + fed, input.size() - fed)
                              : -1;
            if (put > 0)
                fed += static_cast<std::size_t>(put);
            if (put < 0 || fed == input.size()) {
                close(to_child);
                to_child = -1;
            }
        }
    }
    int status = 0;
    waitpid(child, &status, 0);
    run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.killed_by = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    // Counts what the pipe accepted, which may exceed what the program read.
    run.input_fed = fed;
    return run;
}
