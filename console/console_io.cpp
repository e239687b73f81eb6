#include "console_io.h"

#include <iostream>
#include <streambuf>

namespace {

using traits = std::char_traits<char>;

// Exactly the six ASCII whitespace bytes, whatever the locale says.
bool is_whitespace(traits::int_type c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Returns the first byte after any whitespace, left in the input, or eof.
traits::int_type skip_whitespace(std::streambuf& in)
{
    traits::int_type c = in.sgetc();
    while (is_whitespace(c))
        c = in.snextc();
    return c;
}

// Records that a read found nothing, so that later reads do not try again.
bool note_end_of_input()
{
    std::cin.setstate(std::ios::eofbit | std::ios::failbit);
    return false;
}

} // namespace

bool read_word(std::string& target)
{
    if (input_ended())
        return false;
    std::streambuf& in = *std::cin.rdbuf();
    traits::int_type c = skip_whitespace(in);
    if (traits::eq_int_type(c, traits::eof()))
        return note_end_of_input();

    target.clear();
    do {
        if (target.size() < kept_word_length)
            target.push_back(traits::to_char_type(c));
        c = in.snextc();
    } while (!traits::eq_int_type(c, traits::eof()) && !is_whitespace(c));
    return true;
}

bool read_letter(char& target)
{
    if (input_ended())
        return false;
    std::streambuf& in = *std::cin.rdbuf();
    traits::int_type c = skip_whitespace(in);
    if (traits::eq_int_type(c, traits::eof()))
        return note_end_of_input();

    target = traits::to_char_type(c);
    in.sbumpc();
    return true;
}

bool input_ended()
{
    return std::cin.fail();
}

void write_text(std::string_view text)
{
    std::cout.write(text.data(), static_cast<std::streamsize>(text.size()));
}
