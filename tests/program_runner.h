// Starts the built pobblewick as a separate process, feeds it standard input
// through a pipe and collects what it writes and how it ended.
#pragma once

#include <string>

enum class output_to { pipe, dev_full, closed, pipe_nobody_reads };
enum class input_from { pipe, closed };

struct program_run {
    std::string output;
    std::string errors;
    int wait_status;       // as waitpid reports it
    std::size_t input_fed; // how much of the input the program took before it ended
};

program_run run_program(const std::string& input, output_to output = output_to::pipe,
                        input_from from = input_from::pipe);

// The exit status of a process that exited normally, or -1.
int exit_status(const program_run& run);
