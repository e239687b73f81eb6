// Starts the built program with standard input, output and error on pipes
// that the test feeds and drains at its own pace: for input that comes late,
// readers that are slow, and limits changed while the program runs.
#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

enum class pipe_mode { blocking, non_blocking };

struct piped_program {
    pid_t child = -1;
    int input = -1; // the test's ends of the three pipes
    int output = -1;
    int errors = -1;
};

// The program's own ends are in the given mode. argv, when given, runs
// something else (a shell, say) that runs the program.
piped_program start_piped(pipe_mode input, pipe_mode output, const char* const argv[] = nullptr);

// Writes all of bytes to the program's standard input.
void feed(const piped_program& program, std::string_view bytes);

// Reads fd until what came ends with wanted (never, when it is empty) or until
// it is closed; gives up after a generous while and returns what came.
std::string read_until(int fd, std::string_view wanted);

// How many bytes wait in the pipe at fd, and how many it can hold.
int bytes_waiting(int fd);
int pipe_capacity(int fd);

// Closes the test's ends and returns the program's wait status; a program that
// has not ended after a generous while is killed first.
int finish(piped_program& program);
