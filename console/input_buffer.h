// The stream buffer behind std::cin: standard input read in large pieces,
// with what was written so far made visible before each read, and what the
// dialogue has taken wiped on request.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string_view>

#include "platform.h"

class input_buffer : public std::streambuf {
public:
    // Reads with read, which behaves as platform::read_input does; output is
    // flushed before each read, because that read may wait for the user.
    explicit input_buffer(std::streambuf& output,
                          std::size_t (*read)(char*, std::size_t) = platform::read_input);

    bool reads_a_terminal() const { return terminal_; }

    // Written again, through output, when a read returns because the program
    // was continued at a hidden prompt.
    void write_again_after_stop(std::string_view prompt) { again_ = prompt; }

    // Overwrites what was taken from the buffer since the last call; what the
    // dialogue has not taken yet stays.
    void wipe_taken();

    // A long script or word takes half as many reads as with output's size.
    static constexpr std::size_t size = 128 * 1024;

protected:
    // Reads the next piece over the last one, and wipes what is left of the
    // last one past the end of the new one. Once it has returned the end of
    // input, the reading helpers do not ask again (std::cin's state says so).
    int_type underflow() override;

private:
    std::streambuf& output_;
    std::size_t (*read_)(char*, std::size_t);
    const bool terminal_;
    std::string_view again_;
    std::size_t wiped_ = 0; // how much of the get area wipe_taken has wiped
    char buffer_[size];
};
