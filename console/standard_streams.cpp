#include "standard_streams.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "hidden_typing.h"

namespace {

constexpr std::size_t buffer_size = 64 * 1024;

// Waits until fd is ready, for descriptors that were left in non-blocking mode.
void wait_for(int fd, short events)
{
    pollfd ready{fd, events, 0};
    while (poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
}

[[noreturn]] void fail_to_write(int error)
{
    show_typing();
    std::string message = "pobblewick: write error: ";
    message += std::strerror(error);
    message += '\n';
    // Standard error is the last resort; if it fails too, there is nobody to tell.
    [[maybe_unused]] ssize_t ignored = write(STDERR_FILENO, message.data(), message.size());
    // _exit, not exit: a normal exit would try to flush the same output again.
    _exit(1);
}

// Writes all of the bytes to standard output, or ends the program.
void write_all(const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = write(STDOUT_FILENO, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno == EAGAIN) {
            wait_for(STDOUT_FILENO, POLLOUT);
        } else {
            fail_to_write(written < 0 ? errno : EIO);
        }
    }
}

// Collects output and writes it in large pieces.
class output_buffer : public std::streambuf {
public:
    output_buffer() { setp(buffer_, buffer_ + buffer_size); }

protected:
    int_type overflow(int_type c) override
    {
        sync();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    // Texts are copied into the buffer in one piece; one larger than the
    // whole buffer goes out directly, after what was buffered before it.
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        if (size > epptr() - pptr())
            sync();
        if (size > epptr() - pptr()) {
            write_all(text, static_cast<std::size_t>(size));
            return size;
        }
        std::memcpy(pptr(), text, static_cast<std::size_t>(size));
        pbump(static_cast<int>(size));
        return size;
    }

    int sync() override
    {
        write_all(pbase(), static_cast<std::size_t>(pptr() - pbase()));
        setp(buffer_, buffer_ + buffer_size);
        return 0;
    }

private:
    char buffer_[buffer_size];
};

// Reads standard input in large pieces. Whatever was written so far is made
// visible before each read(2), because that read may wait for the user; when
// the next bytes are already buffered, nothing is flushed.
class input_buffer : public std::streambuf {
public:
    explicit input_buffer(std::streambuf& output) : output_(output), terminal_(is_terminal()) {}

    bool reads_a_terminal() const { return terminal_; }

protected:
    int_type underflow() override
    {
        // The end of input is final: at a terminal a later read would wait again.
        if (ended_)
            return traits_type::eof();
        output_.pubsync();
        ssize_t got = read_some();
        if (got <= 0) {
            // Closed, unreadable or hung up counts as the end, never as a retry.
            ended_ = true;
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    ssize_t read_some()
    {
        for (;;) {
            ssize_t got = read(STDIN_FILENO, buffer_, buffer_size);
            if (got >= 0 || (errno != EINTR && errno != EAGAIN))
                return got;
            if (errno == EAGAIN)
                wait_for(STDIN_FILENO, POLLIN);
        }
    }

    static bool is_terminal()
    {
        struct stat status;
        return fstat(STDIN_FILENO, &status) == 0 && S_ISCHR(status.st_mode) && isatty(STDIN_FILENO);
    }

    std::streambuf& output_;
    const bool terminal_;
    bool ended_ = false;
    char buffer_[buffer_size];
};

} // namespace

int run_on_standard_streams(int (*dialogue)())
{
    output_buffer output;
    input_buffer input(output);
    std::streambuf* previous_output = std::cout.rdbuf(&output);
    std::streambuf* previous_input = std::cin.rdbuf(&input);

    int status = dialogue();

    std::cout.flush();
    std::cin.rdbuf(previous_input);
    std::cout.rdbuf(previous_output);
    return status;
}

bool reads_a_terminal()
{
    auto* input = dynamic_cast<input_buffer*>(std::cin.rdbuf());
    return input && input->reads_a_terminal();
}
