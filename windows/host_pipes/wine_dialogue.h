// Runs pobblewick.exe under Wine with its standard input, output and error on
// pipes of this host system, as a user's shell or script gives them: the
// tests' child_process with Wine's launcher as its command. A test may feed a
// dialogue in parts and look into the process between them.
#pragma once

#include <string_view>

#include "child_process.h"

// Starts the program: Wine runs it in the process started (pid).
child_process start_under_wine();

// Takes the program's output until it ends with wanted and the program sleeps,
// waiting for input: a test may then look into its memory at /proc/PID.
// Returns false when it ended, or nothing came for a generous while, first.
bool wait_until_reading_after(child_process& dialogue, std::string_view wanted);

// A whole dialogue: starts the program, sends the input, finishes.
process_ending run_under_wine(std::string_view input);
