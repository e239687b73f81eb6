// Running part of the dialogue in this process on prepared text: std::cin and
// std::cout pointed at other stream buffers, and put back afterwards. For the
// unit tests and for the fuzzers, which link no GoogleTest.
#pragma once

#include <iostream>
#include <streambuf>

// Runs body with std::cin reading from input and, unless output is nullptr,
// std::cout writing to output; then points both back where they were, and
// clears the end of input that body's reads may have recorded in std::cin.
template <typename Body>
void with_standard_streams(std::streambuf& input, std::streambuf* output, Body body)
{
    std::streambuf* previous_input = std::cin.rdbuf(&input);
    std::streambuf* previous_output = output ? std::cout.rdbuf(output) : nullptr;
    body();
    std::cin.rdbuf(previous_input);
    if (output)
        std::cout.rdbuf(previous_output);
    std::cin.clear();
}
