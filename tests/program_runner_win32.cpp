// The program started with CreateProcess, its standard handles the child's
// ends of pipes. Anonymous pipes cannot be waited on together, so the input
// is fed and standard error drained on threads of their own while standard
// output is drained here: no side blocks on a full pipe.

#include "program_runner.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The test cannot go on without the pipes or the program: says why, and stops.
[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "program runner: %s failed, error %lu\n", what,
                 static_cast<unsigned long>(GetLastError()));
    std::abort();
}

struct pipe_ends {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// A pipe of which only the child's end is inherited.
pipe_ends make_pipe(bool child_reads)
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    pipe_ends ends;
    if (!CreatePipe(&ends.read, &ends.write, &inherited, 0))
        fail("CreatePipe");
    SetHandleInformation(child_reads ? ends.write : ends.read, HANDLE_FLAG_INHERIT, 0);
    return ends;
}

void close_handle(HANDLE& handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

// A file that refuses every write: the null device, opened only for reading.
HANDLE unwritable_file()
{
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE file = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail("CreateFileA(NUL)");
    return file;
}

void drain(HANDLE from, std::string& into)
{
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(from, buffer, sizeof buffer, &got, nullptr) && got > 0)
        into.append(buffer, got);
}

// Writes the input in pieces until all of it is written or the program has
// closed its end; returns how much was written.
std::size_t feed(HANDLE to, const std::string& input)
{
    std::size_t fed = 0;
    while (fed < input.size()) {
        DWORD piece = static_cast<DWORD>(std::min<std::size_t>(input.size() - fed, 65536));
        DWORD put = 0;
        if (!WriteFile(to, input.data() + fed, piece, &put, nullptr))
            break;
        fed += put;
    }
    return fed;
}

} // namespace

program_run run_program(const std::string& input, output_to output, input_from from)
{
    pipe_ends in = make_pipe(true), out{}, err = make_pipe(false);
    HANDLE child_output = nullptr; // none at all when output_to::closed
    if (output == output_to::pipe) {
        out = make_pipe(false);
        child_output = out.write;
    } else if (output == output_to::unwritable) {
        child_output = unwritable_file();
    } else if (output == output_to::pipe_nobody_reads) {
        pipe_ends unread = make_pipe(false);
        close_handle(unread.read);
        child_output = unread.write;
    }
    if (from == input_from::closed)
        close_handle(in.read);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = child_output;
    startup.hStdError = err.write;
    PROCESS_INFORMATION child{};
    char command_line[] = "pobblewick";
    if (!CreateProcessA(POBBLEWICK_BINARY, command_line, nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &child))
        fail("CreateProcessA");
    // Only the child holds its ends now, so each pipe ends when the child does.
    close_handle(in.read);
    close_handle(child_output);
    close_handle(err.write);
    out.write = nullptr;

    program_run run{};
    std::thread feeder([&] {
        run.input_fed = feed(in.write, input);
        close_handle(in.write);
    });
    std::thread errors([&] { drain(err.read, run.errors); });
    if (out.read)
        drain(out.read, run.output);
    feeder.join();
    errors.join();
    close_handle(out.read);
    close_handle(err.read);

    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    run.exit_code = static_cast<int>(code);
    run.killed_by = 0;
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return run;
}
