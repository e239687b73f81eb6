// The console's calls in a web page, built with Emscripten: the page's
// terminal (web/page.js), handed to the module as Module.terminal, takes what
// is written and hands over what is typed, a line at a time. A read waits for
// the page's next line through Asyncify, so the dialogue stays an ordinary
// loop of blocking reads while the browser goes on handling key events.

#include "platform.h"

#include <cstdlib>

#include <emscripten/emscripten.h>

// The page's side, in JavaScript. EM_JS gives these C linkage, so they stand
// outside any namespace.

// The page fills the bytes of wasm memory it is given, at most one line of
// what was typed, then forgets its own copy. Nothing else runs in the module
// while it waits, so the view of memory stays valid until the line comes.
EM_ASYNC_JS(std::size_t, page_read, (char* buffer, std::size_t size),
            { return await Module.terminal.read(HEAPU8.subarray(buffer, buffer + size)); });

// Asyncify saves the locals of the functions it suspends on the way to a read
// in a save area of the module's memory, and frees the area once they are
// back in place, with whatever they held: bytes of a root entry among them,
// when a read at the prompt follows one. Emscripten calls the module's
// asyncify_stop_rewind, through Module, right before that free; wrapped, it
// zeroes the area first. Emscripten lays the area out as three words (where
// the saved locals reach, where the area ends, the function to resume) and
// the locals after them. Module's property is set again when the export is
// first looked up, which is why it is wrapped with a setter.
EM_JS(void, page_wipe_save_areas, (), {
    if (typeof Module.save_areas_wiped == "number")
        return;
    // How many areas have been wiped, for the browser test to see it done.
    Module.save_areas_wiped = 0;
    let stop_rewind = Module["_asyncify_stop_rewind"];
    function stop_and_wipe()
    {
        stop_rewind();
        const area = Asyncify.currData;
        HEAPU8.fill(0, area + 12, HEAP32[(area + 4) >> 2]);
        Module.save_areas_wiped++;
    }
    function keep_export(export_itself)
    {
        stop_rewind = export_itself;
    }
    function give_wrapper()
    {
        return stop_and_wipe;
    }
    Object.defineProperty(Module, "_asyncify_stop_rewind", {get : give_wrapper, set : keep_export});
});

// The terminal parses what it is given later on, so it gets a copy.
EM_JS(void, page_write, (const char* data, std::size_t size),
      { Module.terminal.write(HEAPU8.slice(data, data + size)); });

// Without a page (the unit tests under Node) there is no terminal at all.
EM_JS(int, page_has_terminal, (), { return Module.terminal ? 1 : 0; });

// Hidden typing outside a page, as in the unit tests, changes nothing.
EM_JS(void, page_set_echo, (int on), {
    if (Module.terminal)
        Module.terminal.echo(on != 0);
});

namespace platform {

bool input_is_terminal()
{
    return page_has_terminal() != 0;
}

std::size_t read_input(char* buffer, std::size_t size)
{
    page_wipe_save_areas();
    return page_read(buffer, size);
}

// The page's terminal takes every byte; there is no way for a write to fail.
const char* write_output(const char* data, std::size_t size)
{
    page_write(data, size);
    return nullptr;
}

// A terminal shows standard error beside standard output.
void end_with_error(const char* message, std::size_t size)
{
    show_typing();
    page_write(message, size);
    // _Exit, not exit: a normal exit would try to flush the same output again.
    std::_Exit(1);
}

// The page stops echoing and keeps what is typed meanwhile, as a terminal
// does. A page has no signals, and Ctrl-C there ends the whole program,
// which the page then starts afresh with echo on.
void hide_typing()
{
    page_set_echo(0);
}

void show_typing()
{
    page_set_echo(1);
}

// A page's memory is never written to disk as a core file.
void stop_core_dumps() {}
void allow_core_dumps() {}

} // namespace platform
