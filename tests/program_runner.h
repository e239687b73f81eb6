// Starts the built pobblewick as a separate process, feeds it standard input
// through a pipe and collects what it writes and how it ended. One source
// file per system implements it (program_runner_posix.cpp, ...).
#pragma once

#include <string>

// unwritable: a file that refuses every write (/dev/full on POSIX systems, a
// file opened only for reading on Windows).
enum class output_to { pipe, unwritable, closed, pipe_nobody_reads };
enum class input_from { pipe, closed };

struct program_run {
    std::string output;
    std::string errors;
    int exit_code;         // the status the program exited with, or -1 if a signal ended it
    int killed_by;         // the signal that ended it, or 0 (always 0 on Windows)
    std::size_t input_fed; // how much of the input the program took before it ended
};

program_run run_program(const std::string& input, output_to output = output_to::pipe,
                        input_from from = input_from::pipe);
