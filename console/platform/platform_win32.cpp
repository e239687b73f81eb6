// The console's calls on Windows: ReadFile, ReadConsoleA and WriteFile on the
// standard handles, the console's input mode for the hidden entry, and a
// control handler for Ctrl-C and its kin. The C runtime's descriptors are
// never used, so no text mode can add a carriage return or stop at a Ctrl-Z:
// every byte passes as it is.

#include "platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "console_events.h"
#include "end_of_input.h"

namespace {

// Older consoles refuse a read or a write much larger than this; a line typed
// at a console is far shorter.
constexpr DWORD console_piece = 16 * 1024;

// What the console control handler needs to put the console back. The
// handler runs on a thread of its own that can reach nothing else, so this
// lives in static storage; it is the program's only such state, beside the
// handler's installation below.
struct hidden_console {
    std::atomic<bool> echo_off{false}; // the console's echo is off, by us
    std::atomic<DWORD> normal_mode{0}; // the input mode to put back
    bool hiding = false;               // between hide_typing and show_typing
    std::atomic<bool> ending{false};   // on_console_event runs, and ends the program
};
hidden_console console;

// The standard handle, or nullptr when there is none: a process may be
// started with a standard handle closed or never given.
HANDLE standard_handle(DWORD which)
{
    HANDLE handle = GetStdHandle(which);
    return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

bool is_console(HANDLE handle)
{
    DWORD mode;
    return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

// Called from the control handler's thread too.
void turn_echo_back_on()
{
    if (console.echo_off.exchange(false))
        SetConsoleMode(standard_handle(STD_INPUT_HANDLE), console.normal_mode.load());
}

DWORD WINAPI put_echo_back(void*)
{
    turn_echo_back_on();
    return 0;
}

} // namespace

namespace platform {

BOOL WINAPI on_console_event(DWORD event)
{
    console.ending = true;
    if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) {
        turn_echo_back_on();
        return FALSE;
    }
    // Put back on a thread of its own, waited for a while at most: Wine's
    // console may hold the change back behind the read that the event has
    // not ended yet, and the program must end all the same. Windows' console
    // makes the change at once, and Wine puts its terminal back itself when
    // the program ends.
    HANDLE putting_back = CreateThread(nullptr, 0, put_echo_back, nullptr, 0, nullptr);
    if (putting_back) {
        WaitForSingleObject(putting_back, 1000);
        CloseHandle(putting_back);
    } else {
        turn_echo_back_on();
    }
    ExitProcess(STATUS_CONTROL_C_EXIT);
}

} // namespace platform

namespace {

// Installed as the program starts, whatever its standard input is: Ctrl-C at
// its console ends it with the status that says so at any moment, while it
// reads a pipe or a file as well as the console, and before its first read.
// Without a console no Ctrl-C or Ctrl-Break comes, and the other events pass
// on to the system's handler as they would without this one.
[[maybe_unused]] const bool handling_console_events =
    SetConsoleCtrlHandler(platform::on_console_event, TRUE);

// The system's message for an error, or 0 when it has none in that language.
DWORD format_message(DWORD error, DWORD language, char** text)
{
    return FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                              FORMAT_MESSAGE_IGNORE_INSERTS,
                          nullptr, error, language, reinterpret_cast<char*>(text), 0, nullptr);
}

// A system message as the reason for a write error, without its line end: in
// English, as on Linux, where the program's C locale gives English reasons,
// or in the system's own language where English messages are not installed.
// The program ends right after reporting it, so the text is never freed.
const char* reason_for(DWORD error)
{
    char* text = nullptr;
    DWORD length = format_message(error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), &text);
    if (length == 0)
        length = format_message(error, 0, &text);
    if (length == 0) {
        constexpr std::size_t room = 32;
        text = static_cast<char*>(LocalAlloc(LMEM_FIXED, room));
        if (!text)
            return "unknown error";
        std::snprintf(text, room, "error %lu", static_cast<unsigned long>(error));
        return text;
    }
    while (length > 0 && (text[length - 1] == '\r' || text[length - 1] == '\n'))
        text[--length] = '\0';
    return text;
}

// The pipe that standard output goes to was closed by its reader (as when
// `pobblewick | more` is left early). Windows has no SIGPIPE to end the
// program, so it ends itself the quiet way: no message, status 1.
[[noreturn]] void end_for_lost_reader()
{
    platform::show_typing();
    std::_Exit(1);
}

// A reader that has gone shows in three ways: ERROR_NO_DATA (the pipe is
// being closed), ERROR_BROKEN_PIPE (it is closed) and ERROR_PIPE_NOT_CONNECTED
// (a named pipe whose other end has gone, and a pipe of the host system that
// Wine gives the program).
bool is_lost_reader(DWORD error)
{
    return error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE ||
           error == ERROR_PIPE_NOT_CONNECTED;
}

// Waits while the control handler may still be on its way, for patience_ms,
// and for as long as it runs: it ends the program.
void wait_while_the_handler_may_come(DWORD patience_ms)
{
    constexpr DWORD step_ms = 20;
    for (DWORD waited = 0; waited < patience_ms || console.ending; waited += step_ms)
        Sleep(step_ms);
}

// After a read cut short by Ctrl-C or Ctrl-Break. The handler's thread can
// start late on a busy machine, and a read made again before it has put the
// console's mode back keeps the console from changing it: Wine's console then
// never ends the read, nor the handler's change, and the program hangs.
void wait_for_the_handler()
{
    wait_while_the_handler_may_come(2000);
}

// At the end of a pipe, at a console: the Ctrl-C that ends the program may
// have ended the one writing into the pipe too (both started at the console,
// as `producer | pobblewick`), and the end of input, which would end this one
// with status 0, comes before the control handler, on a thread of its own,
// has begun. Under Wine, with `sleep 60 |`, that was so in 14 of 15 tries, and
// on two cores busy with two other loops the handler began at most 7 ms after
// the end (40 tries): 100 ms is ample, and only a pipe's end at a console
// waits. A file's end is never a Ctrl-C's doing.
void wait_for_a_ctrl_c_that_ended_the_writer(HANDLE input)
{
    DWORD process;
    if (GetFileType(input) == FILE_TYPE_PIPE && GetConsoleProcessList(&process, 1) > 0)
        wait_while_the_handler_may_come(100);
}

// One read of the console: a line, in line input mode. Ctrl-C or Ctrl-Break
// cuts it short with nothing read, which Windows tells by the last error.
console_read read_console_once(char* buffer, std::size_t size)
{
    DWORD got = 0;
    SetLastError(ERROR_SUCCESS);
    bool succeeded = ReadConsoleA(standard_handle(STD_INPUT_HANDLE), buffer,
                                  static_cast<DWORD>(size), &got, nullptr);
    return {succeeded, got, succeeded && got == 0 && GetLastError() == ERROR_OPERATION_ABORTED};
}

// One read of a pipe or a file; a failed read and a read of nothing are both
// the end. The end of a pipe comes in two ways: a failed read
// (ERROR_BROKEN_PIPE) from a pipe of Windows' own, and a successful read of
// nothing where Wine gives the program a pipe of the host system (a shell's,
// a script's). A writer's empty write also comes as a read of nothing; ending
// there is harmless, whereas reading again at such an end would spin.
std::size_t read_file(HANDLE input, char* buffer, std::size_t size)
{
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    DWORD got = 0;
    // The end, unreadable or invalid: never a retry.
    bool read = ReadFile(input, buffer, wanted, &got, nullptr);
    if (!read || ends_input(std::string_view(buffer, got), false)) {
        wait_for_a_ctrl_c_that_ended_the_writer(input);
        return 0;
    }
    return got;
}

} // namespace

namespace platform {

bool input_is_terminal()
{
    HANDLE input = standard_handle(STD_INPUT_HANDLE);
    return input && is_console(input);
}

std::size_t read_input(char* buffer, std::size_t size)
{
    HANDLE input = standard_handle(STD_INPUT_HANDLE);
    if (!input)
        return 0;
    if (!is_console(input))
        return read_file(input, buffer, size);
    return read_console_line(buffer, std::min<std::size_t>(size, console_piece), read_console_once,
                             wait_for_the_handler);
}

const char* write_output(const char* data, std::size_t size)
{
    HANDLE output = standard_handle(STD_OUTPUT_HANDLE);
    if (!output)
        return reason_for(ERROR_INVALID_HANDLE);
    DWORD type = GetFileType(output);
    std::size_t piece = type == FILE_TYPE_CHAR ? console_piece : MAXDWORD;
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(output, data, static_cast<DWORD>(std::min(size, piece)), &written,
                       nullptr)) {
            DWORD error = GetLastError();
            if (is_lost_reader(error))
                end_for_lost_reader();
            return reason_for(error);
        }
        // A pipe in non-blocking mode takes what fits, down to nothing when
        // it is full, and cannot be waited on: the pause keeps the wait for
        // its reader from being a spin.
        if (written == 0 && type == FILE_TYPE_PIPE) {
            Sleep(1);
            continue;
        }
        if (written == 0)
            return reason_for(ERROR_WRITE_FAULT);
        data += written;
        size -= written;
    }
    return nullptr;
}

void end_with_error(const char* message, std::size_t size)
{
    show_typing();
    HANDLE errors = standard_handle(STD_ERROR_HANDLE);
    DWORD written = 0;
    while (errors && size > 0 &&
           WriteFile(errors, message,
                     static_cast<DWORD>(std::min<std::size_t>(size, console_piece)), &written,
                     nullptr) &&
           written > 0) {
        message += written;
        size -= written;
    }
    // _Exit, not exit: a normal exit would try to flush the same output again.
    std::_Exit(1);
}

void hide_typing()
{
    if (console.hiding)
        return;
    HANDLE input = standard_handle(STD_INPUT_HANDLE);
    DWORD normal;
    console.hiding = true;
    if (!input || !GetConsoleMode(input, &normal))
        return;
    console.normal_mode = normal;
    // Marked first, so that a Ctrl-C pressed while the mode changes still
    // finds it to put back. Line input and Ctrl-C handling stay as they are,
    // and the mode is set without flushing: words typed ahead are the next
    // entries.
    console.echo_off = true;
    if (!SetConsoleMode(input, normal & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)))
        console.echo_off = false;
}

void show_typing()
{
    if (!console.hiding)
        return;
    turn_echo_back_on();
    console.hiding = false;
}

// Windows writes no core files of its own; crash dumps are the business of
// Windows Error Reporting, set up by the system's owner.
void stop_core_dumps() {}
void allow_core_dumps() {}

} // namespace platform
