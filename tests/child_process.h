// A program that a test starts and talks to, the one way the tests start
// any: on pipes, at a pseudo-terminal, as a job under job control, through
// a launcher (Wine's script, qemu's), in a sandbox, with an environment and
// a HOME of its own. What differs is a setting; the loop that feeds it,
// takes what it writes and waits for its end is the same. One file per
// system implements it (child_process_posix.cpp, child_process_win32.cpp);
// on Windows only whole runs (run_to_end) are made.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What one of the program's standard streams is.
enum class stream_to {
    terminal_or_pipe,        // the terminal if the program has one, else a pipe
    pipe,                    // a pipe that the test feeds or drains
    non_blocking_pipe,       // the same, with the program's end in non-blocking mode (POSIX)
    closed,                  // no such stream at all
    unwritable,              // a file that refuses every write (/dev/full; NUL opened for reading)
    unread_pipe,             // a pipe of which nobody holds the reading end
    file,                    // the open file process_settings::output_file (POSIX)
    inherited,               // the test's own
    message_pipe,            // a named pipe of messages, read a message at a time (Windows)
    small_non_blocking_pipe, // a named non-blocking pipe with a small buffer (Windows)
};

// Whether the program runs at a pseudo-terminal, and as what (POSIX).
enum class terminal_use {
    none,
    controlling,     // leads a session of which the terminal is the controlling one
    not_controlling, // leads a session of its own, without a controlling terminal
    job,             // the foreground job of a session whose leader does job control
};

struct process_settings {
    std::vector<std::string> command{}; // the path of the program, then its arguments
    terminal_use terminal = terminal_use::none;
    stream_to input = stream_to::terminal_or_pipe;
    stream_to output = stream_to::terminal_or_pipe;
    stream_to errors = stream_to::terminal_or_pipe;
    int output_file = -1;         // standard output, for stream_to::file
    int ignored_signal = 0;       // left ignored, as nohup leaves SIGHUP (POSIX)
    void (*in_child)() = nullptr; // called in the child just before the program starts:
                                  // a sandbox filter to install, another user to be (POSIX)
    std::vector<std::string> environment{}; // NAME=value entries added to the test's (POSIX)
    bool own_home = true;            // HOME an empty folder that goes when the child does, with
                                     // nothing that names a history or startup file (POSIX)
    std::string working_directory{}; // if not the test's (POSIX)
};

// What the program wrote to one of its outputs, and how much of it the test
// has been handed (read_until).
struct received {
    int from = -1; // the test's end, until the output ends
    std::string so_far;
    std::size_t handed = 0;
    bool ended = false;
};

// A started program (POSIX). Destroying it kills the process if it still
// runs, and removes its HOME.
struct child_process {
    child_process() = default;
    child_process(child_process&& other) noexcept;
    child_process& operator=(child_process&&) = delete;
    ~child_process();

    int pid = -1;                    // the process started: the program, or the leader of its job
    int program = -1;                // the program itself
    int input = -1;                  // the test's end of its input pipe, if it has one
    std::size_t fed = 0;             // how much of the input the program has taken
    received output, errors, screen; // the pipes' and the terminal's
    int master = -1;                 // the terminal: the test's side, where keys are typed
    int slave = -1;                  // and the program's, kept open so its settings can be read
    int jobs = -1;                   // to and from the leader of a job
    int wait_status = -1;            // once the process has ended
    std::string home;
};

// Which of a program's outputs a test reads.
enum class from { output, errors, screen };

// Starts the program as how says.
child_process start(const process_settings& how);

// Writes all of bytes to the program's standard input, taking its output
// meanwhile whenever the input pipe is full. Returns false when the program
// closed its end, ended or took nothing for a generous while first.
bool send(child_process& child, std::string_view bytes);

// Types keys at the program's terminal.
void type_keys(const child_process& child, std::string_view keys);

// What the output has brought since the last call, once it ends with wanted
// (never when wanted is empty), the output has ended, or the program has
// ended and written nothing more; gives up when nothing comes for a generous
// while, and returns what came.
std::string read_until(child_process& child, from output, std::string_view wanted);

// Closes the test's end of an output, as a reader that goes away does.
void stop_reading(child_process& child, from output);

// Ends the program's input, takes everything it writes until it has ended
// and returns its wait status; -1 if it did not end for a generous while,
// after which it has been killed.
int finish(child_process& child);

// Waits, for a generous while at most, until the program stops, and returns
// the signal that stopped it, or 0. Under job control the leader tells.
int stopped_by(child_process& child);

// What a shell's fg and bg do with a stopped job.
void continue_in_foreground(const child_process& child);
void continue_in_background(const child_process& child);

// A whole run: everything the program wrote and how it ended.
struct process_ending {
    std::string output;
    std::string errors;
    int exit_code;         // the status it exited with, or -1 if a signal ended it
    int killed_by;         // the signal that ended it, or 0 (always 0 on Windows)
    std::size_t input_fed; // how much of the input it took before it ended
    bool hung;             // still running after a generous while: killed
};

// Finishes the program (finish), and returns all it wrote and how it ended.
process_ending ending_of(child_process& child);

// Starts the program, writes the pieces to its input one after the other (on
// Windows an empty piece as one write of nothing), takes all it writes, and
// waits for its end. Both systems.
process_ending run_to_end(const process_settings& how, const std::vector<std::string>& pieces);
