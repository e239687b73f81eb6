#include "hidden_typing.h"

#include "console_io.h"
#include "input_buffer.h"
#include "platform.h"
#include "standard_streams.h"
#include "wipe.h"

namespace {

// Whether std::cin reads standard input through the program's own buffer,
// and standard input is a terminal. A test or a fuzzer that points std::cin at
// prepared text has no terminal to change, whatever standard input happens to
// be.
input_buffer* terminal_input()
{
    input_buffer* input = program_input();
    return input && input->reads_a_terminal() ? input : nullptr;
}

// At a terminal a signal may come while a read waits, and its frame and its
// handler lie deeper than anything else.
std::size_t trace_depth(const input_buffer* input)
{
    return input && input->reads_a_terminal() ? terminal_trace_depth : script_trace_depth;
}

} // namespace

void hide_typing(std::string_view prompt)
{
    // Core dumps matter only at a terminal too: there each entry comes into
    // memory while the prompt waits for it, whereas a script's entries sit in
    // the input buffer before the prompt and after it, and a script may ask
    // for many prompts.
    if (input_buffer* input = terminal_input()) {
        platform::stop_core_dumps();
        input->write_again_after_stop(prompt);
        platform::hide_typing();
    }
}

void show_typing()
{
    // Nothing to put back where hide_typing changed nothing; this is asked
    // after every root prompt of a script.
    input_buffer* input = terminal_input();
    if (!input)
        return;
    platform::show_typing();
    input->write_again_after_stop({});
    platform::allow_core_dumps();
}

void forget_entry(std::string& entry)
{
    // The whole capacity: an earlier, longer entry left bytes past this one's end.
    entry.resize(entry.capacity());
    wipe(entry.data(), entry.size());
    entry.clear();
    input_buffer* input = program_input();
    if (input)
        input->wipe_taken();
    // The stack only before a read that may wait, where the program can be
    // looked at: a script's entries typed ahead follow each other with
    // nothing to see between them, and the stack is wiped once the prompt is
    // left, at the latest.
    wipe_traces(next_word_is_buffered() ? 0 : trace_depth(input));
}

void forget_entry_traces()
{
    wipe_traces(trace_depth(program_input()));
}
