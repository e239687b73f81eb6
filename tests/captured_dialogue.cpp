/*
 * Lends string buffers to std::cin and std::cout while a callback runs, then returns what was
 * written and what stayed unread.
 */
#include "captured_dialogue.h"

#include <iostream>
#include <iterator>
#include <sstream>

#include "console_io.h"

captured_dialogue run_captured(std::string_view input, const std::function<void()>& dialogue)
{
    std::stringbuf in{std::string(input), std::ios::in};
    std::stringbuf out{std::ios::out};
    std::streambuf* previous_in = std::cin.rdbuf(&in);
    std::streambuf* previous_out = std::cout.rdbuf(&out);

    dialogue();
    // Asked before the buffers go back, because rdbuf also clears the stream's state.
    bool ended = input_ended();

    std::cin.rdbuf(previous_in);
    std::cout.rdbuf(previous_out);
    std::cin.clear();
    std::string rest{std::istreambuf_iterator<char>(&in), std::istreambuf_iterator<char>()};
    return {out.str(), rest, ended};
}
