// Runs pobblewick.exe under Wine with its standard input, output and error on
// pipes of this host system, as a user's shell or script gives them. A test
// may feed a dialogue in parts and look into the process between them. Each
// wait for the program has a time limit, past which the program is killed and
// counts as hung; what the test does between the waits is not counted.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include <sys/types.h>

struct wine_dialogue {
    pid_t pid = -1; // the Linux process that runs pobblewick.exe: Wine runs it in the one started
    int input = -1; // the test's ends of the three pipes, never blocking
    int output = -1;
    int errors = -1;
    std::string output_so_far;
    std::string errors_so_far;
    std::chrono::steady_clock::time_point deadline; // of the wait under way
    int wait_status = -1;                           // once the process has ended
};

struct wine_ending {
    std::string output;
    std::string errors;
    int exit_code; // the low byte of the Windows exit code, or -1 when a signal ended Wine
    bool hung;     // the time was up and the program was killed
};

// Starts the program.
wine_dialogue start_under_wine();

// Writes all of bytes to the program's standard input, taking its output
// meanwhile. Returns false when the program ended or the time ran out first.
bool send(wine_dialogue& dialogue, std::string_view bytes);

// Takes the program's output until it ends with wanted and the program sleeps,
// waiting for input: a test may then look into its memory at /proc/PID.
// Returns false when it ended, or the time ran out, first.
bool wait_until_reading_after(wine_dialogue& dialogue, std::string_view wanted);

// Closes the test's end of the program's standard output, as a reader that
// goes away does.
void stop_reading(wine_dialogue& dialogue);

// Ends the program's input, waits until it ends (killing it when the time is
// up) and returns all it wrote and how it ended.
wine_ending finish(wine_dialogue& dialogue);

// A whole dialogue: starts the program, sends the input, finishes.
wine_ending run_under_wine(std::string_view input);
