// The dialogue's only way to talk to the user: words and letters read from
// standard input, texts written to standard output, and the contract every
// command follows.
#pragma once

#include <cstddef>
#include <cstring>
#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

#include "buffer_areas.h"

// Every command takes one text and returns one text; whoever runs it writes
// the returned text right after the call.
using command_handler = std::string (*)(std::string);

// A word longer than this is still read whole, but only its first
// kept_word_length bytes are kept. Every word the program compares against is
// far shorter, so the kept part tells a long word from all of them, and memory
// stays bounded however long the word is.
inline constexpr std::size_t kept_word_length = 64;

// Skips whitespace (space, tab, line feed, vertical tab, form feed, carriage
// return), then reads up to the next whitespace or the end of input into
// target; the whitespace that ends the word stays in the input. Returns false,
// leaving target as it was, when the input ends before a word begins. The
// target grows at most once for each word, so no part of a word is left in
// memory the target grew out of.
bool read_word(std::string& target);

// Skips whitespace, then reads the single next byte into target; everything
// after it stays in the input. Returns false, leaving target as it was, when
// the input ends first.
bool read_letter(char& target);

// Whether standard input already holds the next word and the whitespace after
// it, so that read_word takes it without reading more, and without waiting.
bool next_word_is_buffered();

// True once a read has found the end of standard input. From then on every
// read returns false at once, without trying standard input again.
inline bool input_ended()
{
    return std::cin.fail();
}

// Writes text to standard output exactly as it is. What is written becomes
// visible no later than the next read that may have to wait for the user.
//
// Inline, and straight to the stream buffer, because most texts are fixed: the
// copy of one that fits is then a few moves of known length, without a call;
// the stream's formatting state plays no part in writing bytes as they are.
inline void write_text(std::string_view text)
{
    using buffer_areas::put_area;
    std::streambuf& out = *std::cout.rdbuf();
    if (text.size() > put_area::room(out)) {
        out.sputn(text.data(), static_cast<std::streamsize>(text.size()));
    } else if (!text.empty()) {
        std::memcpy(put_area::next(out), text.data(), text.size());
        put_area::advance(out, text.size());
    }
}
