// Runs one command with its standard input and output redirected and reports
// what it cost, for the benchmark:
//
//   measure RESULT IN OUT COMMAND [ARGUMENT...]
//
// IN and OUT are files to open, or "-" to pass on this program's own
// descriptor (a pipe, say). RESULT gets one line:
//
//   wall_seconds user_seconds system_seconds peak_rss_kib read_calls write_calls status
//
// The call counts come from /proc/PID/io, read while the finished child is
// still a zombie; status is the exit status, or 128 + the signal that ended it.
//
// The peak RSS a parent sees for its child starts at the parent's own peak
// (the kernel carries it across fork and exec), so this helper is linked
// statically and keeps to the C library: it stays far smaller than anything
// it measures.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double seconds(timeval t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Reads one "name: number" line of /proc/PID/io.
long long io_field(const char* io, const char* name)
{
    const char* at = std::strstr(io, name);
    return at ? std::atoll(at + std::strlen(name)) : -1;
}

void redirect(const char* path, int fd, int flags)
{
    if (std::strcmp(path, "-") == 0)
        return;
    int opened = open(path, flags, 0644);
    if (opened < 0 || dup2(opened, fd) < 0) {
        std::perror(path);
        _exit(127);
    }
    close(opened);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs("usage: measure RESULT IN OUT COMMAND [ARGUMENT...]\n", stderr);
        return 2;
    }
    FILE* result = std::fopen(argv[1], "w");
    if (!result) {
        std::perror(argv[1]);
        return 2;
    }

    double start = now();
    pid_t child = fork();
    if (child == 0) {
        redirect(argv[2], STDIN_FILENO, O_RDONLY);
        redirect(argv[3], STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
        execvp(argv[4], argv + 4);
        std::perror(argv[4]);
        _exit(127);
    }
    if (child < 0) {
        std::perror("fork");
        return 2;
    }

    siginfo_t info{};
    waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT);
    double wall = now() - start;

    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/io", static_cast<int>(child));
    char io[1024] = "";
    if (FILE* file = std::fopen(path, "r")) {
        io[std::fread(io, 1, sizeof io - 1, file)] = '\0';
        std::fclose(file);
    }

    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);

    std::fprintf(result, "%.6f %.6f %.6f %ld %lld %lld %d\n", wall, seconds(usage.ru_utime),
                 seconds(usage.ru_stime), usage.ru_maxrss, io_field(io, "syscr:"),
                 io_field(io, "syscw:"), code);
    std::fclose(result);
    return 0;
}
