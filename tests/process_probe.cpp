#include "process_probe.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

constexpr int patience_ms = 20000;

// The state letter of /proc/PID/stat: R running, S sleeping, Z ended, ...
char state_of(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The name in parentheses may hold anything; the state follows the last ')'.
    std::size_t end_of_name = line.rfind(')');
    return end_of_name == std::string::npos || end_of_name + 2 >= line.size()
               ? '?'
               : line[end_of_name + 2];
}

// 64 bits whatever this build's long is: the process may be a 64-bit host's
// emulator running a 32-bit program.
struct region {
    std::uint64_t start;
    std::uint64_t end;
    std::string name; // as /proc/PID/maps gives it: a path, [stack], [heap] or none
    bool executable;
};

// Under qemu-user the process is the emulator. It puts a 32-bit program's
// memory at the bottom of its own, where the program's addresses are its
// addresses, and keeps its own state above that: the emulated registers
// among it, which natively are never in memory. A 64-bit program's memory
// lies among the emulator's, and is scanned with it.
bool emulator_own([[maybe_unused]] const region& r)
{
#ifdef POBBLEWICK_UNDER_EMULATOR
    return sizeof(void*) == 4 && r.end > std::uint64_t{1} << 32;
#else
    return false;
#endif
}

// Every writable region, the emulator's own among them.
std::vector<region> all_writable_regions(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<region> regions;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        region r{};
        char dash = 0;
        std::string permissions, offset, device, inode;
        fields >> std::hex >> r.start >> dash >> r.end >> permissions >> offset >> device >> inode;
        fields >> std::ws;
        std::getline(fields, r.name);
        r.executable = permissions.size() >= 3 && permissions[2] == 'x';
        if (permissions.size() >= 2 && permissions[0] == 'r' && permissions[1] == 'w')
            regions.push_back(r);
    }
    return regions;
}

std::vector<region> writable_regions(pid_t pid)
{
    std::vector<region> regions = all_writable_regions(pid);
    std::erase_if(regions, emulator_own);
    return regions;
}

// The bytes of a region, as far as they can be read.
std::string contents_of(int memory, const region& r)
{
    std::string bytes(r.end - r.start, '\0');
    std::size_t read_so_far = 0;
    while (read_so_far < bytes.size()) {
        ssize_t got = pread(memory, bytes.data() + read_so_far, bytes.size() - read_so_far,
                            static_cast<off_t>(r.start + read_so_far));
        if (got <= 0)
            break;
        read_so_far += static_cast<std::size_t>(got);
    }
    bytes.resize(read_so_far);
    return bytes;
}

// Where a run of eight bytes of secret starts in the regions' contents, as text
// for a message, or empty when it does not.
std::string run_found_in(const std::vector<std::string>& contents, std::string_view secret)
{
    // Every run of eight bytes of the secret, as a number, with where it
    // starts in it: one look-up for each byte of memory.
    constexpr std::size_t run = sizeof(std::uint64_t);
    auto run_at = [](const char* bytes) {
        std::uint64_t value;
        std::memcpy(&value, bytes, run);
        return value;
    };
    std::unordered_map<std::uint64_t, std::size_t> runs;
    for (std::size_t at = 0; at + run <= secret.size(); ++at)
        runs.emplace(run_at(secret.data() + at), at);
    for (const std::string& bytes : contents)
        for (std::size_t at = 0; at + run <= bytes.size(); ++at) {
            auto found = runs.find(run_at(bytes.data() + at));
            if (found != runs.end())
                return "8 bytes of it from byte " + std::to_string(found->second);
        }
    return {};
}

} // namespace

bool eventually(const std::function<bool()>& condition)
{
    for (int waited = 0; waited < patience_ms; waited += 2) {
        if (condition())
            return true;
        usleep(2000);
    }
    return condition();
}

bool is_asleep(pid_t pid)
{
    return state_of(pid) == 'S';
}

std::uint64_t sleeps_of(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::string field = "voluntary_ctxt_switches:";
    std::string line;
    while (std::getline(status, line))
        if (line.starts_with(field))
            return std::stoull(line.substr(field.size()));
    return 0;
}

// Whether /proc/PID/status shows a signal waiting, for the thread (SigPnd)
// or the process (ShdPnd), in the system's own numbering: under qemu-user
// that is the host's, so only "none" is compared.
bool has_signal_pending(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
            line.find_first_not_of("0\t ", 7) != std::string::npos)
            return true;
    return false;
}

bool is_asleep_with_no_signal_pending(pid_t pid)
{
    // Asleep before and after the look at what is pending: a signal sent
    // wakes it, so it was asleep after handling it.
    return is_asleep(pid) && !has_signal_pending(pid) && is_asleep(pid);
}

bool has_ended(pid_t pid)
{
    char state = state_of(pid);
    return state == 'Z' || state == '?';
}

int bytes_waiting(int fd)
{
    int count = 0;
    ioctl(fd, FIONREAD, &count);
    return count;
}

int pipe_capacity(int fd)
{
    return fcntl(fd, F_GETPIPE_SZ);
}

// Every writable region of the process's memory, one after the other; empty
// when it cannot be read.
std::vector<std::string> writable_memory(pid_t pid)
{
    std::vector<std::string> contents;
    int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (memory < 0)
        return contents;
    for (const region& r : writable_regions(pid))
        contents.push_back(contents_of(memory, r));
    close(memory);
    return contents;
}

// The stack of the program the process runs, or nothing when it cannot be
// read or found.
std::vector<std::string> program_stack(pid_t pid, [[maybe_unused]] std::string_view entry)
{
    std::vector<std::string> contents;
    int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (memory < 0)
        return contents;
    for (const region& r : all_writable_regions(pid)) {
#ifdef POBBLEWICK_UNDER_EMULATOR
        // The emulator's own, its code for the program among them.
        if (r.name == "[stack]" || r.name == "[heap]" || r.executable)
            continue;
        std::string bytes = contents_of(memory, r);
        if (bytes.find(entry) != std::string::npos)
            contents.push_back(std::move(bytes));
#else
        if (r.name == "[stack]")
            contents.push_back(contents_of(memory, r));
#endif
    }
    close(memory);
    return contents;
}

bool memory_holds(pid_t pid, std::string_view bytes)
{
    if (!can_read_memory(pid))
        return true; // unreadable: nothing can be said to be absent
    for (const std::string& contents : writable_memory(pid))
        if (std::search(contents.begin(), contents.end(),
                        std::boyer_moore_horspool_searcher(bytes.begin(), bytes.end())) !=
            contents.end())
            return true;
    return false;
}

bool can_read_memory(pid_t pid)
{
    int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (memory < 0)
        return false;
    char byte;
    // Opening may succeed where reading does not; the stack is always mapped.
    bool readable = false;
    for (const region& r : writable_regions(pid))
        if (pread(memory, &byte, 1, static_cast<off_t>(r.start)) == 1) {
            readable = true;
            break;
        }
    close(memory);
    return readable;
}

std::string run_found_in_memory(pid_t pid, std::string_view secret)
{
    if (!can_read_memory(pid))
        return "memory unreadable";
    return run_found_in(writable_memory(pid), secret);
}

std::string run_found_on_stack(pid_t pid, std::string_view secret,
                               std::string_view environment_entry)
{
    std::vector<std::string> stack = program_stack(pid, environment_entry);
    if (stack.size() != 1)
        return "no one stack found, but " + std::to_string(stack.size());
    return run_found_in(stack, secret);
}
