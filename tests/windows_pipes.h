// Windows' own kinds of pipe as the program's standard handles, beside the
// anonymous pipes of program_runner.h: they do what those cannot show.
#pragma once

#include <string>
#include <vector>

#include "program_runner.h"

enum class windows_pipe {
    // Standard input is a pipe of messages, read a message at a time, where a
    // write of nothing arrives as a read of nothing, as it may in any pipe on
    // Windows (under Wine only in this kind).
    input_in_messages,
    // Standard output is a pipe in non-blocking mode with a small buffer: a
    // write takes only what fits, down to nothing.
    non_blocking_output,
};

// Runs the program with its input written piece by piece, an empty piece as
// one write of nothing; a non-blocking output is read in small pieces.
program_run run_program_on(windows_pipe pipe, const std::vector<std::string>& pieces);
