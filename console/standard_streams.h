// Connects std::cin and std::cout straight to standard input and output for
// the length of a dialogue.
#pragma once

#include <string_view>

// Runs dialogue with standard input and output behind large buffers: output
// is written out only when the buffer is full, before each read of standard
// input (which may wait for the user) and when the dialogue returns. Once a
// read finds the end of input or fails, standard input is never read again.
// If standard output cannot be written, the program ends at once with status 1
// and "pobblewick: write error: <reason>" on standard error, with the terminal
// put back as it was. Returns what dialogue returns.
int run_on_standard_streams(int (*dialogue)());

// Whether std::cin is reading standard input through these streams, rather
// than text that a test or a fuzzer put there, and standard input is a
// terminal. Found out once, when the streams are set up: no terminal call is
// made when standard input is not a character device.
bool reads_a_terminal();

// While prompt is not empty: when a read that waits for the user returns
// because the program was stopped at a hidden prompt and has been continued,
// prompt is written again, through the same buffer as everything else, before
// the read waits again.
void write_again_after_stop(std::string_view prompt);

// Overwrites the bytes of standard input that the dialogue has already taken
// from the buffer, so that no copy of an entry stays in memory; what is typed
// ahead stays as it is. Bytes the buffer held earlier are overwritten as it is
// refilled.
void wipe_taken_input();
