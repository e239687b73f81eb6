#include "text_dialogue.h"

#include <sstream>

#include "command_loop.h"
#include "dialogue_model.h"
#include "redirected_streams.h"

dialogue_run dialogue_on_text(std::string_view typed)
{
    std::stringbuf in{std::string(typed), std::ios::in};
    std::stringbuf out{std::ios::out};
    int status = 0;
    with_standard_streams(in, &out, [&] { status = run_command_loop(); });
    return {out.str(), status};
}

bool matches_the_model(std::string_view typed, const dialogue_run& run)
{
    return run.status == 0 && run.output == expected_output(typed);
}
