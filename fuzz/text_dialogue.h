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

// Whether a run ended the way the dialogue promises: status 0, the first
// screen first, and the farewell or one line feed last.
bool ended_as_promised(const dialogue_run& run);
