// The whole dialogue, every command included, on arbitrary bytes of standard
// input. std::cin and std::cout are pointed at memory, so the real terminal is
// never touched. Besides the sanitizers' checks, every run must end the way
// the dialogue promises: with the farewell, or with one line feed at the end
// of input.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>

#include "command_loop.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::stringbuf in{std::string(reinterpret_cast<const char*>(data), size), std::ios::in};
    std::stringbuf out{std::ios::out};
    std::streambuf* previous_in = std::cin.rdbuf(&in);
    std::streambuf* previous_out = std::cout.rdbuf(&out);

    int status = run_command_loop();

    std::cin.rdbuf(previous_in);
    std::cout.rdbuf(previous_out);
    std::cin.clear();

    const std::string output = out.str();
    const std::string_view start = "\nPobblewick v0.01 alpha\n\nRecognized commands:\n";
    if (status != 0 || !output.starts_with(start) ||
        !(output.ends_with("See ya 'round!") || output.ends_with("\n")))
        std::abort();
    return 0;
}
