/*
 * Puts three processes in a row: the test, a leader forked from it, and the job forked from the
 * leader. The test and the leader talk over a socket pair: the leader first sends the job's
 * process id, then the wait status of each stop, and the test sends one byte for each continue.
 * start_as_job reads the id before it returns, so that job_stopped_by finds only statuses on the
 * socket.
 */
#include "job_control.h"

#include <csignal>
#include <cstdlib>

#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int patience_ms = 20000;
constexpr char foreground = 'f';
constexpr char background = 'b';

// Ends the leader as the job ended.
[[noreturn]] void end_as(int status)
{
    if (WIFSIGNALED(status)) {
        // The default action has to be in place, or an inherited ignore would swallow the raise.
        signal(WTERMSIG(status), SIG_DFL);
        raise(WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// The leader: reports each stop of the job on control and carries out fg and
// bg as they come from it.
[[noreturn]] void lead(int tty, int control, pid_t job)
{
    for (;;) {
        int status = 0;
        // Must not block, since commands arrive on the socket meanwhile. The poll below sets the
        // pace: a stop is noticed after about 5 ms at most.
        if (waitpid(job, &status, WUNTRACED | WNOHANG) == job) {
            if (!WIFSTOPPED(status))
                end_as(status);
            // Taken back before the report goes out, so once the test reads the report, the
            // terminal already belongs to the leader.
            tcsetpgrp(tty, getpgrp());
            if (write(control, &status, sizeof status) != sizeof status)
                _exit(126);
        }
        pollfd command{control, POLLIN, 0};
        if (poll(&command, 1, 5) <= 0)
            continue;
        char what = 0;
        if (read(control, &what, 1) != 1) {
            kill(job, SIGKILL); // the test has gone
            _exit(126);
        }
        // The terminal is handed over before SIGCONT, so the job wakes up in the foreground
        // already. For bg it stays with the leader.
        if (what == foreground)
            tcsetpgrp(tty, job);
        kill(-job, SIGCONT);
    }
}

void command(const terminal_session& session, char what)
{
    if (write(session.jobs, &what, 1) != 1)
        std::abort();
}

} // namespace

terminal_session start_as_job(const char* path, const char* const argv[])
{
    terminal_session session;
    if (openpty(&session.master, &session.slave, nullptr, nullptr, nullptr) != 0)
        std::abort();
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0)
        std::abort();
    session.jobs = ends[0];
    session.child = fork();
    if (session.child == 0) {
        close(session.master);
        close(ends[0]);
        // Only a session leader without a controlling terminal can acquire one, so this comes
        // before TIOCSCTTY.
        setsid();
        ioctl(session.slave, TIOCSCTTY, 0);
        // As a shell: never stopped for taking the terminal, or by Ctrl-Z.
        for (int sig : {SIGTTOU, SIGTTIN, SIGTSTP})
            signal(sig, SIG_IGN);
        pid_t job = fork();
        if (job == 0) {
            close(ends[1]);
            setpgid(0, 0);
            tcsetpgrp(session.slave, getpid());
            run_on_slave(session.slave, path, argv, {});
        }
        // Done here as well as in the job: whichever process runs first, the group exists before
        // either goes on.
        setpgid(job, job);
        tcsetpgrp(session.slave, job);
        if (write(ends[1], &job, sizeof job) != sizeof job)
            _exit(126);
        lead(session.slave, ends[1], job);
    }
    // With this copy open, the read below would wait forever if the leader died before sending the
    // id.
    close(ends[1]);
    if (read(session.jobs, &session.program, sizeof session.program) != sizeof session.program)
        std::abort();
    return session;
}

int job_stopped_by(terminal_session& session)
{
    pollfd report{session.jobs, POLLIN, 0};
    int status = 0;
    // A leader that has exited makes the socket readable too, but the read then gives 0 bytes, so
    // a job that ended instead of stopping also yields 0.
    if (poll(&report, 1, patience_ms) <= 0 ||
        read(session.jobs, &status, sizeof status) != sizeof status)
        return 0;
    return WSTOPSIG(status);
}

void continue_in_foreground(const terminal_session& session)
{
    command(session, foreground);
}

void continue_in_background(const terminal_session& session)
{
    command(session, background);
}
