#include "text_dialogue.h"

#include <iostream>
#include <sstream>

#include "command_loop.h"
#include "promised_texts.h"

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
    using namespace expected;
    return run.status == 0 && run.output.starts_with(first_screen) &&
           (run.output.ends_with(farewell) || run.output.ends_with(end_of_input));
}
