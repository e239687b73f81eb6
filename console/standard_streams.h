// Connects std::cin and std::cout straight to standard input and output for
// the length of a dialogue.
#pragma once

class input_buffer;

// Runs dialogue with standard input and output behind large buffers: output
// is written out only when the buffer is full, before each read of standard
// input (which may wait for the user) and when the dialogue returns. Once a
// read finds the end of input or fails, standard input is never read again.
// If standard output cannot be written, the program ends at once with status 1
// and "pobblewick: write error: <reason>" on standard error, with the terminal
// put back as it was. Returns what dialogue returns.
int run_on_standard_streams(int (*dialogue)());

// The buffer through which std::cin reads standard input during such a
// dialogue, or nullptr when std::cin reads anything else: text that a test or
// a fuzzer put there.
input_buffer* program_input();
