// Starts the built pobblewick as a separate process, feeds it standard input
// through a pipe and collects what it writes and how it ended.
#pragma once

#include <string>

enum class output_to { pipe, dev_full, closed };
enum class input_from { pipe, closed };

struct program_run {
    std::string output;
    std::string errors;
    int wait_status; // as waitpid reports it
};

program_run run_program(const std::string& input, output_to output = output_to::pipe,
                        input_from from = input_from::pipe);

// The exit status of a process that exited normally, or -1.
int exit_status(const program_run& run);
