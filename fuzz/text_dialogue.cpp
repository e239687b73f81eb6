#include "text_dialogue.h"

#include <sstream>

#include "command_loop.h"
#include "redirected_streams.h"

dialogue_run dialogue_on_text(std::string_view typed)
{
    std::stringbuf in{std::string(typed), std::ios::in};
    std::stringbuf out{std::ios::out};
    int status = 0;
    with_standard_streams(in, &out, [&] { status = run_command_loop(); });
    return {out.str(), status};
}

bool ended_as_promised(const dialogue_run& run)
{
    const std::string_view start = "\nPobblewick v0.01 alpha\n\nRecognized commands:\n";
    return run.status == 0 && run.output.starts_with(start) &&
           (run.output.ends_with("See ya 'round!") || run.output.ends_with("\n"));
}
