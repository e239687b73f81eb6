// Runs part of the dialogue in this process, with std::cin reading a prepared
// text and std::cout collected, so tests can compare every byte.
#pragma once

#include <functional>
#include <string>
#include <string_view>

struct captured_dialogue {
    std::string output; // everything written to std::cout
    std::string rest;   // the input the dialogue left unread
    bool ended;         // whether a read found the end of input
};

captured_dialogue run_captured(std::string_view input, const std::function<void()>& dialogue);
