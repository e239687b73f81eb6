// The whole dialogue through the program's real standard streams and platform
// calls: the fuzz input becomes standard input through a pipe, arriving in
// pieces of sizes the input chooses, and standard output goes to a pipe that
// is drained meanwhile. Besides the sanitizers' checks, every run must write
// exactly what the dialogue writes on the same bytes held in memory (how the
// input arrives must not change a byte of the output), and that is what the
// tests' model of the dialogue writes.
//
// The input: its first byte says how many of the next bytes (up to 15) are
// piece sizes, each byte a size of 1 to 256, taken in turn; the rest is what
// is typed, sent in pieces of PIPE_BUF bytes if no sizes are given. No piece
// is larger, so that a write never waits while the output is to be drained.

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <cerrno>
#include <climits>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "command_loop.h"
#include "standard_streams.h"
#include "text_dialogue.h"

namespace {

struct pieces {
    std::vector<std::size_t> sizes;
    std::string_view typed;
};

pieces split(const std::uint8_t* data, std::size_t size)
{
    pieces input;
    std::size_t count = size == 0 ? 0 : std::min<std::size_t>(data[0] % 16, size - 1);
    for (std::size_t i = 1; i <= count; ++i)
        input.sizes.push_back(std::size_t{data[i]} + 1);
    std::size_t start = size == 0 ? 0 : count + 1;
    input.typed = std::string_view(reinterpret_cast<const char*>(data) + start, size - start);
    return input;
}

// One run's traffic: the pieces go into to_program, whatever comes out of
// from_program is kept, and both ends are closed once done.
struct traffic {
    pieces input;
    int to_program = -1;
    int from_program = -1;
    std::string output;
};

// Feeds and drains at once, so that the program can neither starve nor
// block on a full pipe: as many pieces as fit are written ahead, whatever has
// come out is read, and only then does it wait. The input pipe is in packet
// mode: each piece is what one read of the program gets. Writing fails once
// the dialogue has ended and the reading end is closed.
void carry(traffic& run)
{
    fcntl(run.to_program, F_SETFL, O_NONBLOCK);
    fcntl(run.from_program, F_SETFL, O_NONBLOCK);
    const std::vector<std::size_t>& sizes = run.input.sizes;
    std::string_view rest = run.input.typed;
    std::size_t next = 0;
    for (;;) {
        while (!rest.empty()) {
            std::size_t size = sizes.empty() ? PIPE_BUF : sizes[next % sizes.size()];
            size = std::min(size, rest.size());
            ssize_t put = write(run.to_program, rest.data(), size);
            if (put < 0 && errno == EAGAIN)
                break;
            rest.remove_prefix(put == static_cast<ssize_t>(size) ? size : rest.size());
            ++next;
        }
        if (rest.empty() && run.to_program >= 0) {
            close(run.to_program);
            run.to_program = -1;
        }
        char buffer[65536];
        ssize_t got;
        while ((got = read(run.from_program, buffer, sizeof buffer)) > 0)
            run.output.append(buffer, static_cast<std::size_t>(got));
        if (got == 0)
            break;
        pollfd ends[2] = {
            {run.to_program,   POLLOUT, 0},
            {run.from_program, POLLIN,  0}
        };
        poll(ends, 2, -1);
    }
    close(run.from_program);
}

// A thread for every run would cost more than the run: one carrier serves
// them all, one at a time.
class carrier {
public:
    carrier()
    {
        std::thread([this] { serve(); }).detach();
    }

    void start(traffic& run)
    {
        std::lock_guard lock(mutex_);
        run_ = &run;
        done_ = false;
        changed_.notify_all();
    }

    void wait()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return done_; });
    }

private:
    void serve()
    {
        for (;;) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return run_ != nullptr; });
            traffic* run = run_;
            lock.unlock();
            carry(*run);
            lock.lock();
            run_ = nullptr;
            done_ = true;
            changed_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable changed_;
    traffic* run_ = nullptr;
    bool done_ = false;
};

// Makes fd a copy of replacement, closing replacement.
void put(int replacement, int fd)
{
    dup2(replacement, fd);
    close(replacement);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Never destroyed: its thread waits on it to the end.
    static carrier& helper = *new carrier;
    // Left writing when the dialogue ends, the carrier gets EPIPE, not a signal.
    signal(SIGPIPE, SIG_IGN);
    // Descriptors 0 and 1 exist, so the pipes get others.
    while (fcntl(STDIN_FILENO, F_GETFD) < 0 || fcntl(STDOUT_FILENO, F_GETFD) < 0)
        open("/dev/null", O_RDWR);

    traffic run;
    run.input = split(data, size);
    int in[2], out[2];
    if (pipe2(in, O_DIRECT) != 0 || pipe(out) != 0)
        std::abort();
    int saved_in = dup(STDIN_FILENO), saved_out = dup(STDOUT_FILENO);
    put(in[0], STDIN_FILENO);
    put(out[1], STDOUT_FILENO);
    run.to_program = in[1];
    run.from_program = out[0];
    helper.start(run);

    int status = run_on_standard_streams(run_command_loop);

    // Closes the pipes' last reading and writing ends held here.
    put(saved_in, STDIN_FILENO);
    put(saved_out, STDOUT_FILENO);
    helper.wait();
    std::cin.clear();

    dialogue_run expected = dialogue_on_text(run.input.typed);
    if (status != expected.status || run.output != expected.output ||
        !matches_the_model(run.input.typed, expected))
        std::abort();
    return 0;
}
