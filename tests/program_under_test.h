// The program under test, started as the tests start any program
// (child_process.h): for the tests, which are built knowing where it is.
#pragma once

#include <string>
#include <vector>

#include "child_process.h"

// Starts the program, its streams as how says.
inline child_process start_program(process_settings how = {})
{
    how.command = {POBBLEWICK_BINARY};
    return start(how);
}

// Runs the program to its end on the pieces of input, its streams as how says.
inline process_ending run_program(const std::vector<std::string>& pieces, process_settings how = {})
{
    how.command = {POBBLEWICK_BINARY};
    return run_to_end(how, pieces);
}
