// The whole dialogue on text held in memory: std::cin and std::cout point at
// strings, so no descriptor and no terminal is touched.
#pragma once

#include <string>
#include <string_view>

struct dialogue_run {
    std::string output;
    int status;
};

dialogue_run dialogue_on_text(std::string_view typed);

// Whether a run on typed wrote what the tests' model of the dialogue
// (tests/dialogue_model.h) writes, every byte of it, and ended with status 0.
bool matches_the_model(std::string_view typed, const dialogue_run& run);
