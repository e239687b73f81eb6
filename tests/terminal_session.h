// Runs a program on a pseudo-terminal, as a person at a terminal would meet
// it: keys typed on the master side, the screen read back from it, and the
// slave side kept open so the terminal's settings can be checked.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <sys/types.h>
#include <termios.h>

struct terminal_session {
    terminal_session() = default;
    terminal_session(terminal_session&& other) noexcept;
    terminal_session& operator=(terminal_session&&) = delete;
    ~terminal_session(); // closes both sides

    int master = -1;
    int slave = -1;
    int jobs = -1;   // to and from a job-control leader (job_control.h), if there is one
    int output = -1; // the reading end of the pipe the program writes to, if it writes to one
    pid_t child = -1;
    pid_t program = -1;     // the program itself: child, or the job of a job-control leader
    std::string screen;     // everything the terminal has shown so far
    std::size_t passed = 0; // how much of it screen_until has handed out
};

// How a program started on the terminal meets it.
struct terminal_start {
    int ignored = 0;              // a signal left ignored, as nohup leaves it
    bool controlling = true;      // false: the terminal is not the session's controlling one
    int output = -1;              // standard output, when not the terminal
    void (*in_child)() = nullptr; // called in the child just before the program starts
};

// Starts the program at path with the given arguments (argv[0] included, null
// ended) as the leader of a new session on the slave, as told by how. The
// test is its parent, and puts nothing back on the terminal.
terminal_session start_on_terminal(const char* path, const char* const argv[],
                                   terminal_start how = {});

// As start_on_terminal, with the program's standard output on a pipe whose
// reading end is session.output; the program holds no copy of that end.
terminal_session start_writing_to_a_pipe(const char* path, const char* const argv[],
                                         terminal_start how = {});

// In a child of the test: makes the slave standard input, output (unless
// how.output says otherwise) and error, sets the signals as a login would
// leave them, with how.ignored ignored, and runs the program.
[[noreturn]] void run_on_slave(int slave, const char* path, const char* const argv[],
                               const terminal_start& how);

// Reads what the terminal shows until what is new since the last call ends
// with wanted, and returns the new part. Gives up after a generous while and
// returns what came, so a program that never shows it fails instead of hanging.
std::string screen_until(terminal_session& session, std::string_view wanted);

// Reads what the terminal shows until the program has ended and returns its
// wait status.
int wait_for_exit(terminal_session& session);

// Types quit and y at the command prompt, and returns whether the program then
// exits with status 0.
bool leaves_with_status_0(terminal_session& session);

void type_keys(const terminal_session& session, std::string_view keys);

// Types root at the command prompt, which the program has shown, and waits,
// for a generous while at most, until it has written the root password
// prompt, hidden typing and gone to sleep in its read after the prompt;
// returns whether it has. What it writes is read from session.output when it
// writes to a pipe, else from the screen; when it writes elsewhere (a file),
// written is checked until it tells that the prompt is there.
bool to_root_prompt(terminal_session& session, const std::function<bool()>& written = {});

// The same for a program just started: first reads its first screen, up to
// the command prompt, and returns false if that is not what it shows.
bool to_root_prompt_from_the_start(terminal_session& session);

// Whether the terminal echoes what is typed.
bool echo_is_on(const terminal_session& session);

// The terminal's settings, and whether two are the same in every flag and
// special character.
termios settings_of(const terminal_session& session);
bool same_settings(const termios& one, const termios& other);

// Waits, for a generous while at most, until echo is on or off as wanted;
// returns whether it is.
bool echo_becomes(const terminal_session& session, bool on);

// What a program's text looks like on the terminal, which turns each line feed
// into a carriage return and a line feed.
std::string on_screen(std::string_view text);
