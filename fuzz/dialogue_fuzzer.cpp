// The whole dialogue, every command included, on arbitrary bytes of standard
// input. std::cin and std::cout are pointed at memory, so the real terminal is
// never touched. Besides the sanitizers' checks, every run must write what
// the tests' model of the dialogue writes, every byte of it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "text_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view typed(reinterpret_cast<const char*>(data), size);
    if (!matches_the_model(typed, dialogue_on_text(typed)))
        std::abort();
    return 0;
}
