#include "wine_dialogue.h"

#include <string>

#include "process_probe.h"

namespace {

// In the process started here: see windows/run_under_wine.sh.
process_settings under_wine()
{
    return {
        .command = {"/bin/sh", POBBLEWICK_RUN_UNDER_WINE, "--in-this-process",
                    POBBLEWICK_WINE_FOLDER, POBBLEWICK_WINE, POBBLEWICK_EXE}
    };
}

} // namespace

child_process start_under_wine()
{
    return start(under_wine());
}

bool wait_until_reading_after(child_process& dialogue, std::string_view wanted)
{
    return read_until(dialogue, from::output, wanted).ends_with(wanted) &&
           eventually([&] { return is_asleep(dialogue.pid); });
}

process_ending run_under_wine(std::string_view input)
{
    return run_to_end(under_wine(), {std::string(input)});
}
