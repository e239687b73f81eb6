#include "process_probe.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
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
};

std::vector<region> writable_regions(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<region> regions;
    std::string line;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        region r{};
        char dash = 0;
        std::string permissions;
        fields >> std::hex >> r.start >> dash >> r.end >> permissions;
        if (permissions.size() >= 2 && permissions[0] == 'r' && permissions[1] == 'w')
            regions.push_back(r);
    }
    return regions;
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

bool has_ended(pid_t pid)
{
    char state = state_of(pid);
    return state == 'Z' || state == '?';
}

bool memory_holds(pid_t pid, std::string_view bytes)
{
    int memory = open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    if (memory < 0)
        return true; // unreadable: nothing can be said to be absent
    bool found = false;
    std::vector<char> contents;
    for (const region& r : writable_regions(pid)) {
        contents.resize(r.end - r.start);
        std::size_t read_so_far = 0;
        while (read_so_far < contents.size()) {
            ssize_t got =
                pread(memory, contents.data() + read_so_far, contents.size() - read_so_far,
                      static_cast<off_t>(r.start + read_so_far));
            if (got <= 0)
                break;
            read_so_far += static_cast<std::size_t>(got);
        }
        auto end = contents.begin() + static_cast<std::ptrdiff_t>(read_so_far);
        if (std::search(contents.begin(), end,
                        std::boyer_moore_horspool_searcher(bytes.begin(), bytes.end())) != end)
            found = true;
    }
    close(memory);
    return found;
}
