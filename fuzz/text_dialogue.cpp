#include "text_dialogue.h"

#include <sstream>

#include "command_loop.h"
#include "promised_texts.h"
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
    using namespace expected;
    return run.status == 0 && run.output.starts_with(first_screen) &&
           (run.output.ends_with(farewell) || run.output.ends_with(end_of_input));
}
