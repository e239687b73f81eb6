#include "captured_dialogue.h"

#include <iterator>
#include <sstream>

#include "console_io.h"
#include "redirected_streams.h"

captured_dialogue run_captured(std::string_view input, const std::function<void()>& dialogue)
{
    std::stringbuf in{std::string(input), std::ios::in};
    std::stringbuf out{std::ios::out};
    bool ended = false;
    with_standard_streams(in, &out, [&] {
        dialogue();
        ended = input_ended();
    });
    std::string rest{std::istreambuf_iterator<char>(&in), std::istreambuf_iterator<char>()};
    return {out.str(), rest, ended};
}
