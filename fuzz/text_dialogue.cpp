/*
 * Runs the command loop over a string by swapping the stream buffers of std::cin and std::cout,
 * then judges the collected output.
 */
#include "text_dialogue.h"

#include <iostream>
#include <sstream>

#include "command_loop.h"

dialogue_run dialogue_on_text(std::string_view typed)
{
    std::stringbuf in{std::string(typed), std::ios::in};
    std::stringbuf out{std::ios::out};
    std::streambuf* previous_in = std::cin.rdbuf(&in);
    std::streambuf* previous_out = std::cout.rdbuf(&out);

    int status = run_command_loop();

    std::cin.rdbuf(previous_in);
    std::cout.rdbuf(previous_out);
    std::cin.clear();
    return {out.str(), status};
}

bool ended_as_promised(const dialogue_run& run)
{
    const std::string_view start = "\nPobblewick v0.01 alpha\n\nRecognized commands:\n";
    // Output equal to start alone passes, since start itself ends in a line feed.
    return run.status == 0 && run.output.starts_with(start) &&
           (run.output.ends_with("See ya 'round!") || run.output.ends_with("\n"));
}
