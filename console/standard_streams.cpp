#include "standard_streams.h"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>
#include <typeinfo>

#include "platform.h"

namespace {

// Output goes out in pieces the size of a pipe's buffer on Linux: a larger
// write to a pipe would wait halfway for the reader, where the program could
// be working while the reader takes what was written.
constexpr std::size_t output_size = 64 * 1024;

// Input comes in larger pieces: a long script or word takes half as many reads.
constexpr std::size_t input_size = 128 * 1024;

[[noreturn]] void fail_to_write(const char* reason)
{
    platform::show_typing();
    std::string message = "pobblewick: write error: ";
    message += reason;
    message += '\n';
    platform::write_error_output(message.data(), message.size());
    // _Exit, not exit: a normal exit would try to flush the same output again.
    std::_Exit(1);
}

// Writes all of the bytes to standard output, or ends the program.
void write_all(const char* data, std::size_t size)
{
    if (const char* reason = platform::write_output(data, size))
        fail_to_write(reason);
}

// Collects output and writes it in large pieces.
class output_buffer : public std::streambuf {
public:
    output_buffer() { setp(buffer_, buffer_ + output_size); }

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
        setp(buffer_, buffer_ + output_size);
        return 0;
    }

private:
    char buffer_[output_size];
};

// Reads standard input in large pieces. Whatever was written so far is made
// visible before each read, because that read may wait for the user; when
// the next bytes are already buffered, nothing is flushed.
class input_buffer : public std::streambuf {
public:
    explicit input_buffer(std::streambuf& output)
        : output_(output), terminal_(platform::input_is_terminal())
    {
    }

    bool reads_a_terminal() const { return terminal_; }

protected:
    int_type underflow() override
    {
        // The end of input is final: at a terminal a later read would wait again.
        if (ended_)
            return traits_type::eof();
        output_.pubsync();
        std::size_t got = platform::read_input(buffer_, input_size);
        if (got == 0) {
            // Closed, unreadable or hung up counts as the end, never as a retry.
            ended_ = true;
            return traits_type::eof();
        }
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(buffer_[0]);
    }

private:
    std::streambuf& output_;
    const bool terminal_;
    bool ended_ = false;
    char buffer_[input_size];
};

} // namespace

int run_on_standard_streams(int (*dialogue)())
{
    // On the heap: the buffers are too large for the stack.
    auto output = std::make_unique<output_buffer>();
    auto input = std::make_unique<input_buffer>(*output);
    std::streambuf* previous_output = std::cout.rdbuf(output.get());
    std::streambuf* previous_input = std::cin.rdbuf(input.get());

    int status = dialogue();

    std::cout.flush();
    std::cin.rdbuf(previous_input);
    std::cout.rdbuf(previous_output);
    return status;
}

bool reads_a_terminal()
{
    // The exact type, which is cheaper to check than a cast down that looks
    // for a base; nothing derives from input_buffer.
    std::streambuf* input = std::cin.rdbuf();
    return input && typeid(*input) == typeid(input_buffer) &&
           static_cast<input_buffer*>(input)->reads_a_terminal();
}
