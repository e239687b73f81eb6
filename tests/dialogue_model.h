// An independent model of the whole dialogue, which works on the input as a
// plain string, with the texts of tests/dialogue/: what the program writes,
// every byte of it, for any input. For the generated sessions and the
// fuzzers.
#pragma once

#include <string>
#include <string_view>

// Everything the dialogue writes when input is all that is typed.
std::string expected_output(std::string_view input);
