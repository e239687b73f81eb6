#include "input_buffer.h"

#include "wipe.h"

input_buffer::input_buffer(std::streambuf& output, std::size_t (*read)(char*, std::size_t))
    : output_(output), read_(read), terminal_(platform::input_is_terminal())
{
}

// Only what was taken since the last call: wiping all that was taken after
// every entry would cost a pass over the buffer for each entry of a script.
void input_buffer::wipe_taken()
{
    wipe(eback() + wiped_, static_cast<std::size_t>(gptr() - eback()) - wiped_);
    wiped_ = static_cast<std::size_t>(gptr() - eback());
}

input_buffer::int_type input_buffer::underflow()
{
    output_.pubsync();
    std::size_t before = static_cast<std::size_t>(egptr() - eback());
    std::size_t got = read_(buffer_, size);
    while (got == platform::continued_while_waiting) {
        // Continued at a hidden prompt: show the user where they are.
        output_.sputn(again_.data(), static_cast<std::streamsize>(again_.size()));
        output_.pubsync();
        got = read_(buffer_, size);
    }
    // All of the last read has been taken; what the new one does not
    // overwrite may still hold part of an entry.
    if (got < before)
        wipe(buffer_ + got, before - got);
    wiped_ = 0;
    if (got == 0) {
        // Closed, unreadable or hung up counts as the end, never as a retry.
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + got);
    return traits_type::to_int_type(buffer_[0]);
}
