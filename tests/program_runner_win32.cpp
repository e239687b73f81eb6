// The program started with CreateProcess, its standard handles the child's
// ends of pipes. Anonymous pipes cannot be waited on together, so the input
// is fed and standard error drained on threads of their own while standard
// output is drained here: no side blocks on a full pipe.

#include "program_runner.h"
#include "windows_pipes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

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

// So small that the program's writes fill it again and again.
constexpr DWORD small_buffer = 512;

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

// A named pipe of which the test holds the server's end and the child the
// client's (inherited), which is where the kind of pipe and its mode are set.
pipe_ends make_named_pipe(bool child_reads, DWORD type, DWORD buffer_size)
{
    static int made = 0;
    std::string name = "\\\\.\\pipe\\pobblewick-test-" + std::to_string(GetCurrentProcessId()) +
                       "-" + std::to_string(++made);
    HANDLE server =
        CreateNamedPipeA(name.c_str(), child_reads ? PIPE_ACCESS_OUTBOUND : PIPE_ACCESS_INBOUND,
                         type | PIPE_WAIT, 1, buffer_size, buffer_size, 0, nullptr);
    if (server == INVALID_HANDLE_VALUE)
        fail("CreateNamedPipeA");
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE client = CreateFileA(
        name.c_str(), (child_reads ? GENERIC_READ : GENERIC_WRITE) | FILE_WRITE_ATTRIBUTES, 0,
        &inherited, OPEN_EXISTING, 0, nullptr);
    if (client == INVALID_HANDLE_VALUE)
        fail("CreateFileA(pipe)");
    return child_reads ? pipe_ends{client, server} : pipe_ends{server, client};
}

// Reads in pieces of the given size until the other end is closed.
void drain(HANDLE from, std::string& into, DWORD piece = 65536)
{
    std::vector<char> buffer(piece);
    DWORD got = 0;
    while (ReadFile(from, buffer.data(), piece, &got, nullptr) && got > 0)
        into.append(buffer.data(), got);
}

// Writes each piece of the input in one or more writes, an empty piece as one
// write of nothing, until all of it is written or the program has closed its
// end; returns how much was written.
std::size_t feed(HANDLE to, const std::vector<std::string>& pieces)
{
    std::size_t fed = 0;
    for (const std::string& input : pieces) {
        std::size_t done = 0;
        do {
            DWORD piece = static_cast<DWORD>(std::min<std::size_t>(input.size() - done, 65536));
            DWORD put = 0;
            if (!WriteFile(to, input.data() + done, piece, &put, nullptr))
                return fed;
            done += put;
            fed += put;
        } while (done < input.size());
    }
    return fed;
}

// What the child's standard handles are, and how the test reads its output.
struct child_handles {
    pipe_ends in;
    pipe_ends out; // out.write is the child's output, if any; out.read the test's end
    DWORD output_piece = 65536;
};

program_run run_with(child_handles ends, const std::vector<std::string>& pieces)
{
    pipe_ends in = ends.in, out = ends.out, err = make_pipe(false);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in.read;
    startup.hStdOutput = out.write;
    startup.hStdError = err.write;
    PROCESS_INFORMATION child{};
    char command_line[] = "pobblewick";
    if (!CreateProcessA(POBBLEWICK_BINARY, command_line, nullptr, nullptr, TRUE, 0, nullptr,
                        nullptr, &startup, &child))
        fail("CreateProcessA");
    // Only the child holds its ends now, so each pipe ends when the child does.
    close_handle(in.read);
    close_handle(out.write);
    close_handle(err.write);

    program_run run{};
    std::thread feeder([&] {
        run.input_fed = feed(in.write, pieces);
        close_handle(in.write);
    });
    std::thread errors([&] { drain(err.read, run.errors); });
    if (out.read)
        drain(out.read, run.output, ends.output_piece);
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

} // namespace

program_run run_program(const std::string& input, output_to output, input_from from)
{
    child_handles ends{make_pipe(true), {}}; // no output at all when output_to::closed
    if (output == output_to::pipe) {
        ends.out = make_pipe(false);
    } else if (output == output_to::unwritable) {
        ends.out.write = unwritable_file();
    } else if (output == output_to::pipe_nobody_reads) {
        ends.out = make_pipe(false);
        close_handle(ends.out.read);
    }
    if (from == input_from::closed)
        close_handle(ends.in.read);
    return run_with(ends, {input});
}

program_run run_program_on(windows_pipe pipe, const std::vector<std::string>& pieces)
{
    child_handles ends{make_pipe(true), make_pipe(false)};
    if (pipe == windows_pipe::input_in_messages) {
        close_handle(ends.in.read);
        close_handle(ends.in.write);
        ends.in = make_named_pipe(true, PIPE_TYPE_MESSAGE, 4096);
        // Each read takes one message, so the empty one is never skipped.
        DWORD mode = PIPE_READMODE_MESSAGE;
        if (!SetNamedPipeHandleState(ends.in.read, &mode, nullptr, nullptr))
            fail("SetNamedPipeHandleState");
    } else {
        close_handle(ends.out.read);
        close_handle(ends.out.write);
        ends.out = make_named_pipe(false, PIPE_TYPE_BYTE, small_buffer);
        DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
        if (!SetNamedPipeHandleState(ends.out.write, &mode, nullptr, nullptr))
            fail("SetNamedPipeHandleState");
        ends.output_piece = small_buffer / 4;
    }
    return run_with(ends, pieces);
}
