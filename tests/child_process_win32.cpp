// The started program on Windows: CreateProcess, its standard handles the
// child's ends of pipes (anonymous or named), a file, or the test's own.
// Anonymous pipes cannot be waited on together, so the input is fed and
// standard error taken on threads of their own while standard output is
// taken here: no side blocks on a full pipe.

#include "child_process.h"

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
    std::fprintf(stderr, "child process: %s failed, error %lu\n", what,
                 static_cast<unsigned long>(GetLastError()));
    std::abort();
}

// So small that the program's writes fill it again and again.
constexpr DWORD small_buffer = 512;

// The usual size of a read or a write.
constexpr DWORD piece_size = 65536;

struct pipe_ends {
    HANDLE read = nullptr;
    HANDLE write = nullptr;
};

// Closes a handle if it is open, and forgets it.
void close_handle(HANDLE& handle)
{
    if (handle)
        CloseHandle(handle);
    handle = nullptr;
}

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

// Sets the mode of the child's end of a named pipe.
void set_mode(HANDLE end, DWORD mode)
{
    if (!SetNamedPipeHandleState(end, &mode, nullptr, nullptr))
        fail("SetNamedPipeHandleState");
}

// A copy of one of the test's standard handles, which the child inherits.
HANDLE inherited_copy(DWORD which)
{
    HANDLE copy = nullptr;
    DuplicateHandle(GetCurrentProcess(), GetStdHandle(which), GetCurrentProcess(), &copy, 0, TRUE,
                    DUPLICATE_SAME_ACCESS);
    return copy;
}

// The child's input as how says: its end is read, the test's written.
pipe_ends input_for(stream_to to)
{
    if (to == stream_to::closed)
        return {};
    if (to == stream_to::inherited)
        return {inherited_copy(STD_INPUT_HANDLE), nullptr};
    if (to != stream_to::message_pipe)
        return make_pipe(true);
    pipe_ends ends = make_named_pipe(true, PIPE_TYPE_MESSAGE, 4096);
    // Each read takes one message, so the empty one is never skipped.
    set_mode(ends.read, PIPE_READMODE_MESSAGE);
    return ends;
}

// One of the child's outputs as how says: its end is written, the test's read.
pipe_ends output_for(stream_to to, DWORD which)
{
    if (to == stream_to::closed)
        return {};
    if (to == stream_to::inherited)
        return {nullptr, inherited_copy(which)};
    if (to == stream_to::unwritable)
        return {nullptr, unwritable_file()};
    if (to == stream_to::small_non_blocking_pipe) {
        pipe_ends ends = make_named_pipe(false, PIPE_TYPE_BYTE, small_buffer);
        set_mode(ends.write, PIPE_READMODE_BYTE | PIPE_NOWAIT);
        return ends;
    }
    pipe_ends ends = make_pipe(false);
    if (to == stream_to::unread_pipe)
        close_handle(ends.read);
    return ends;
}

// Reads in pieces of the given size until the other end is closed.
void drain(HANDLE from, std::string& into, DWORD piece)
{
    std::vector<char> buffer(piece);
    DWORD got = 0;
    while (from && ReadFile(from, buffer.data(), piece, &got, nullptr) && got > 0)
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
            DWORD piece =
                static_cast<DWORD>(std::min<std::size_t>(input.size() - done, piece_size));
            DWORD put = 0;
            if (!to || !WriteFile(to, input.data() + done, piece, &put, nullptr))
                return fed;
            done += put;
            fed += put;
        } while (done < input.size());
    }
    return fed;
}

// The command line of the words, each in double quotes (none may hold one).
std::string command_line(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words)
        line += (line.empty() ? "\"" : " \"") + word + "\"";
    return line;
}

// Starts the program with the given standard handles.
PROCESS_INFORMATION create(const process_settings& how, HANDLE in, HANDLE out, HANDLE err)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION child{};
    std::string line = command_line(how.command);
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &child))
        fail("CreateProcessA");
    return child;
}

// Waits for the program's end and returns its exit code.
DWORD exit_code_of(PROCESS_INFORMATION& child)
{
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return code;
}

} // namespace

process_ending run_to_end(const process_settings& how, const std::vector<std::string>& pieces)
{
    pipe_ends in = input_for(how.input), out = output_for(how.output, STD_OUTPUT_HANDLE),
              err = output_for(how.errors, STD_ERROR_HANDLE);
    PROCESS_INFORMATION child = create(how, in.read, out.write, err.write);
    // Only the child holds its ends now, so each pipe ends when the child does.
    close_handle(in.read);
    close_handle(out.write);
    close_handle(err.write);

    process_ending run{};
    std::thread feeder([&] {
        run.input_fed = feed(in.write, pieces);
        close_handle(in.write);
    });
    std::thread errors([&] { drain(err.read, run.errors, piece_size); });
    drain(out.read, run.output,
          how.output == stream_to::small_non_blocking_pipe ? small_buffer / 4 : piece_size);
    feeder.join();
    errors.join();
    close_handle(out.read);
    close_handle(err.read);
    run.exit_code = static_cast<int>(exit_code_of(child));
    return run;
}
