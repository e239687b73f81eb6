// console_keeper.exe REPORT PROGRAM [ARGUMENT...]
//
// Runs PROGRAM at this console with this program's standard handles, as a
// shell at a Windows console does, and keeps the console when it has ended,
// so that the console test learns how it left it. Then writes to the file
// REPORT, in one piece, the program's exit code and the console's input mode
// before the program started and after it ended:
//
//     exit code 0xc000013a
//     input mode 0x1f7 then 0x1f7
//
// Ctrl-C and the console's other control events leave the keeper running.
// Under Wine the console is gone once the last program at it has ended, and
// Wine puts the terminal back itself, so only a program at the console that
// outlives the one under test sees what that one left behind.

#include <cstdio>
#include <string>

#include "child_process.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace {

BOOL WINAPI keep_going(DWORD)
{
    return TRUE;
}

DWORD console_input_mode()
{
    HANDLE input =
        CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    GetConsoleMode(input, &mode);
    CloseHandle(input);
    return mode;
}

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "console_keeper: %s failed, error %lu\n", what,
                 static_cast<unsigned long>(GetLastError()));
    ExitProcess(125);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: console_keeper REPORT PROGRAM [ARGUMENT...]\n");
        return 125;
    }
    SetConsoleCtrlHandler(keep_going, TRUE);
    DWORD mode_before = console_input_mode();
    process_ending ended = run_to_end(
        {
            .command = {argv + 2, argv + argc},
            .input = stream_to::inherited,
            .output = stream_to::inherited,
            .errors = stream_to::inherited
    },
        {});
    DWORD exit_code = static_cast<DWORD>(ended.exit_code);
    DWORD mode_after = console_input_mode();

    std::string report = argv[1], part = report + ".part";
    FILE* file = std::fopen(part.c_str(), "w");
    if (!file)
        fail("writing the report");
    std::fprintf(file, "exit code 0x%lx\ninput mode 0x%lx then 0x%lx\n",
                 static_cast<unsigned long>(exit_code), static_cast<unsigned long>(mode_before),
                 static_cast<unsigned long>(mode_after));
    std::fclose(file);
    if (!MoveFileExA(part.c_str(), report.c_str(), MOVEFILE_REPLACE_EXISTING))
        fail("writing the report");
    return 0;
}
