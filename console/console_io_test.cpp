#include "console_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "captured_dialogue.h"
#include "input_buffer.h"
#include "redirected_streams.h"

namespace {

using namespace std::string_literals;

// Names each whitespace byte in the names of the tests that take one.
std::string whitespace_name(const testing::TestParamInfo<char>& info)
{
    switch (info.param) {
    case ' ':
        return "space";
    case '\t':
        return "tab";
    case '\n':
        return "line_feed";
    case '\v':
        return "vertical_tab";
    case '\f':
        return "form_feed";
    default:
        return "carriage_return";
    }
}

// Every whitespace byte, each on its own: before, between and after words.
class whitespace_byte : public testing::TestWithParam<char> {};

TEST_P(whitespace_byte, separates_words_and_stays_in_the_input)
{
    const std::string ws(1, GetParam());
    std::string first, second, third = "unchanged";
    bool got_third = true;
    captured_dialogue run = run_captured(ws + ws + "ab" + ws + "cd" + ws, [&] {
        read_word(first);
        read_word(second);
        got_third = read_word(third);
    });
    EXPECT_EQ(first, "ab");
    EXPECT_EQ(second, "cd");
    EXPECT_FALSE(got_third);
    EXPECT_EQ(third, "unchanged");
    EXPECT_TRUE(run.ended);
}

TEST_P(whitespace_byte, ending_a_word_is_left_for_the_next_read)
{
    std::string word;
    captured_dialogue run = run_captured("word"s + GetParam() + "rest", [&] { read_word(word); });
    EXPECT_EQ(word, "word");
    EXPECT_EQ(run.rest, GetParam() + "rest"s);
}

INSTANTIATE_TEST_SUITE_P(six_ascii_bytes, whitespace_byte,
                         testing::Values(' ', '\t', '\n', '\v', '\f', '\r'), whitespace_name);

TEST(read_word, keeps_every_other_byte_in_the_word)
{
    // NUL, controls, DEL, bytes above 0x7f (NEL and no-break space in some
    // encodings) and UTF-8 are all part of a word.
    const std::string odd = "a\0b\x01\x1c\x1f\x1b\x7f\x80\x85\xa0\xff\xc3\xa9z"s;
    std::string word;
    captured_dialogue run = run_captured(odd + "\nnext", [&] { read_word(word); });
    EXPECT_EQ(word, odd);
    EXPECT_EQ(run.rest, "\nnext");
}

// What the stand-in for the platform's read hands out, all at the first read.
std::string unread_text;

std::size_t read_unread_text(char* buffer, std::size_t size)
{
    std::size_t length = std::min(size, unread_text.size());
    std::memcpy(buffer, unread_text.data(), length);
    unread_text.erase(0, length);
    return length;
}

// What follows a word in the input may be the next entry at the root
// prompt: no byte of it reaches the text of a word short enough to be held
// in the string itself, not even past its end.
class short_word_of : public testing::TestWithParam<std::size_t> {};

TEST_P(short_word_of, holds_no_byte_of_what_follows_it_in_its_storage)
{
    const std::string word(GetParam(), 'w');
    // Storage that held something else before, so that every byte looked at
    // below is known.
    std::string target(15, '.');
    target.clear();
    // The program's own buffer, whose bytes the word is copied from in place,
    // already filled, as for every word of a script after the first.
    unread_text = word + " SECRETSECRETSECRETSECRET more";
    std::stringbuf output;
    auto input = std::make_unique<input_buffer>(output, read_unread_text);
    input->sgetc();
    with_standard_streams(*input, nullptr, [&] { read_word(target); });
    EXPECT_EQ(target, word);
    // Every byte of the storage that the fill above defined.
    const std::string_view storage(target.data(), std::min<std::size_t>(target.capacity(), 15));
    EXPECT_EQ(storage.find_first_not_of("w\0."s), std::string_view::npos) << storage;
}

INSTANTIATE_TEST_SUITE_P(one_to_fifteen_bytes, short_word_of,
                         testing::Values(1, 2, 4, 7, 8, 9, 14, 15),
                         [](const auto& info) { return std::to_string(info.param) + "_bytes"; });

TEST(read_word, takes_several_words_of_a_line_in_turn)
{
    std::string a, b, c;
    captured_dialogue run = run_captured(" \t one two\r\n three \n four", [&] {
        read_word(a);
        read_word(b);
        read_word(c);
    });
    EXPECT_EQ(a + "|" + b + "|" + c, "one|two|three");
    EXPECT_EQ(run.rest, " \n four");
    EXPECT_FALSE(run.ended);
}

TEST(read_word, word_ending_at_the_end_of_input_is_read_and_the_next_read_finds_the_end)
{
    std::string word;
    bool first = false, second = true;
    captured_dialogue run = run_captured("  last", [&] {
        first = read_word(word);
        EXPECT_FALSE(input_ended());
        second = read_word(word);
    });
    EXPECT_TRUE(first);
    EXPECT_FALSE(second);
    EXPECT_EQ(word, "last");
    EXPECT_TRUE(run.ended);
}

TEST(read_word, at_the_end_of_input_leaves_the_target_alone)
{
    for (const char* input : {"", " ", "\n\n\t \r\n"}) {
        std::string word = "before";
        bool got = true;
        captured_dialogue run = run_captured(input, [&] { got = read_word(word); });
        EXPECT_FALSE(got) << '"' << input << '"';
        EXPECT_EQ(word, "before");
        EXPECT_TRUE(run.ended);
    }
}

TEST(read_letter, takes_one_byte_and_leaves_the_rest_of_the_word)
{
    char letter = 'a';
    captured_dialogue run = run_captured(" \n\tyes\n", [&] { read_letter(letter); });
    EXPECT_EQ(letter, 'y');
    EXPECT_EQ(run.rest, "es\n");
}

TEST(read_letter, takes_bytes_outside_ascii)
{
    char letter = 'a';
    captured_dialogue run = run_captured("\xff\x80", [&] { read_letter(letter); });
    EXPECT_EQ(letter, '\xff');
    EXPECT_EQ(run.rest, "\x80");
}

TEST(read_letter, at_the_end_of_input_leaves_the_target_alone)
{
    char letter = 'a';
    bool got = true;
    captured_dialogue run = run_captured(" \n ", [&] { got = read_letter(letter); });
    EXPECT_FALSE(got);
    EXPECT_EQ(letter, 'a');
    EXPECT_TRUE(run.ended);
}

// Words are scanned several bytes at a time, so each whitespace byte is put
// at every position of a long word made of the bytes closest to whitespace:
// just around 9..13 and 32, and the same with the high bit set.
class whitespace_in_odd_word : public testing::TestWithParam<char> {};

TEST_P(whitespace_in_odd_word, ends_the_word_wherever_it_stands)
{
    const std::string near_misses = "\x08\x0e\x1f!\x00\x7f\x89\x8d\xa0\xff\x01"s;
    std::string filler;
    for (int i = 0; i < 4; ++i)
        filler += near_misses;
    for (std::size_t at = 1; at <= 40; ++at) {
        std::string word;
        captured_dialogue run =
            run_captured(filler.substr(0, at) + GetParam() + "tail", [&] { read_word(word); });
        EXPECT_EQ(word, filler.substr(0, at)) << "whitespace at " << at;
        EXPECT_EQ(run.rest, GetParam() + "tail"s) << "whitespace at " << at;
    }
}

INSTANTIATE_TEST_SUITE_P(six_ascii_bytes, whitespace_in_odd_word,
                         testing::Values(' ', '\t', '\n', '\v', '\f', '\r'), whitespace_name);

// Hands out its text a few bytes per refill, or, with pieces of 0, a byte at a
// time without any buffer, as an unbuffered stream does.
class trickling_input : public std::streambuf {
public:
    trickling_input(std::string text, std::size_t piece) : text_(std::move(text)), piece_(piece) {}

protected:
    int_type underflow() override
    {
        if (next_ == text_.size())
            return traits_type::eof();
        if (piece_ == 0)
            return traits_type::to_int_type(text_[next_]);
        std::size_t size = std::min(piece_, text_.size() - next_);
        char* at = text_.data() + next_;
        setg(at, at, at + size);
        next_ += size;
        return traits_type::to_int_type(*at);
    }

    int_type uflow() override
    {
        if (piece_ != 0)
            return std::streambuf::uflow();
        int_type c = underflow();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            ++next_;
        return c;
    }

private:
    std::string text_;
    std::size_t piece_;
    std::size_t next_ = 0;
};

class input_in_pieces : public testing::TestWithParam<std::size_t> {};

TEST_P(input_in_pieces, gives_the_same_words_and_letters)
{
    const std::string long_word = std::string(999, 'x') + "y";
    trickling_input source(" \t ab\r\n" + long_word + "  \n\n q nope\n", GetParam());
    std::string a, b, c, d = "kept";
    char letter = '?';
    bool got_a = false, got_b = false, got_c = false, got_letter = false, got_d = false;
    bool got_more = true;
    with_standard_streams(source, nullptr, [&] {
        got_a = read_word(a), got_b = read_word(b), got_c = read_word(c);
        got_letter = read_letter(letter);
        got_d = read_word(d);
        got_more = read_word(d);
    });

    EXPECT_TRUE(got_a && got_b && got_c && got_letter && got_d);
    EXPECT_FALSE(got_more);
    EXPECT_EQ(a, "ab");
    EXPECT_EQ(b, long_word.substr(0, 64));
    EXPECT_EQ(c, "q");
    EXPECT_EQ(letter, 'n');
    EXPECT_EQ(d, "ope");
}

// All at once, too: then each word, the long one among them, is read from
// what the buffer holds in one go.
constexpr std::size_t all_at_once = 1 << 20;

INSTANTIATE_TEST_SUITE_P(unbuffered_small_buffers_and_one_buffer, input_in_pieces,
                         testing::Values(0, 1, 2, 3, 7, 64, all_at_once),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return info.param == 0 ? std::string("unbuffered")
                                    : info.param == all_at_once
                                        ? std::string("all_at_once")
                                        : "pieces_of_" + std::to_string(info.param);
                         });

// Words, whitespace and letters that end exactly where what the buffer holds
// ends, with the next bytes coming only from the next refill.
constexpr std::size_t refill_sizes[] = {1, 15, 16, 17, 63, 64, 65, 128, 129, 4096};

TEST(read_word, a_word_ending_where_a_refill_ends_is_read_whole_and_the_next_one_after_it)
{
    for (std::size_t piece : refill_sizes) {
        SCOPED_TRACE(testing::Message() << "refills of " << piece << " bytes");
        const std::string word(piece, 'w');
        trickling_input source(word + "\nnext", piece);
        std::string first, second;
        bool got_first = false, got_second = false;
        with_standard_streams(
            source, nullptr, [&] { got_first = read_word(first), got_second = read_word(second); });

        EXPECT_TRUE(got_first && got_second);
        EXPECT_EQ(first, word.substr(0, kept_word_length));
        EXPECT_EQ(second, "next");
    }
}

TEST(reading, whitespace_ending_where_a_refill_ends_is_skipped_up_to_the_next_word_or_letter)
{
    for (std::size_t piece : refill_sizes) {
        SCOPED_TRACE(testing::Message() << "refills of " << piece << " bytes");
        trickling_input spaces(std::string(piece, ' ') + "word ", piece);
        trickling_input line_feeds(std::string(piece, '\n') + "yes", piece);
        std::string word, rest;
        char letter = '?';
        bool got_word = false, got_letter = false, got_rest = false;
        with_standard_streams(spaces, nullptr, [&] { got_word = read_word(word); });
        with_standard_streams(line_feeds, nullptr, [&] {
            got_letter = read_letter(letter), got_rest = read_word(rest);
        });

        EXPECT_TRUE(got_word && got_letter && got_rest);
        EXPECT_EQ(word, "word");
        EXPECT_EQ(letter, 'y');
        EXPECT_EQ(rest, "es");
    }
}

// Yields the end of input once, then more bytes, the way a terminal does after
// Ctrl-D, and counts how often it is asked for more.
class terminal_like_input : public std::streambuf {
public:
    int refills = 0;

protected:
    int_type underflow() override
    {
        ++refills;
        if (refills == 1)
            return traits_type::eof();
        setg(more_, more_, more_ + 5);
        return more_[0];
    }

private:
    char more_[6] = "more ";
};

TEST(reading, once_the_end_is_found_input_is_never_asked_again)
{
    terminal_like_input terminal;
    std::string word = "kept";
    char letter = 'a';
    with_standard_streams(terminal, nullptr, [&] {
        EXPECT_FALSE(read_word(word));
        EXPECT_FALSE(read_word(word));
        EXPECT_FALSE(read_letter(letter));
        EXPECT_TRUE(input_ended());
    });
    EXPECT_EQ(terminal.refills, 1);
    EXPECT_EQ(word, "kept");
    EXPECT_EQ(letter, 'a');
}

// Serves a word of the given length made of one byte, then " next", without
// holding it in memory.
class endless_word : public std::streambuf {
public:
    explicit endless_word(std::size_t length) : left_(length) {}

protected:
    int_type underflow() override
    {
        if (left_ == 0 && tail_) {
            tail_ = false;
            setg(tail_text_, tail_text_, tail_text_ + 5);
            return tail_text_[0];
        }
        if (left_ == 0)
            return traits_type::eof();
        std::size_t piece = std::min(left_, sizeof chunk_);
        left_ -= piece;
        setg(chunk_, chunk_, chunk_ + piece);
        return chunk_[0];
    }

private:
    std::size_t left_;
    bool tail_ = true;
    char chunk_[4096] = {};
    char tail_text_[6] = " next";
};

TEST(read_word, a_huge_word_is_one_word_in_bounded_memory)
{
    endless_word source(64u << 20);
    std::string huge, next;
    with_standard_streams(source, nullptr, [&] {
        EXPECT_TRUE(read_word(huge));
        EXPECT_TRUE(read_word(next));
    });

    EXPECT_EQ(next, "next");
    EXPECT_GT(huge.size(), 4u) << "must not look like any short word";
    EXPECT_EQ(huge, std::string(huge.size(), '\0'));
    EXPECT_LT(huge.capacity(), 1024u);
}

TEST(write_text, writes_exactly_the_bytes_given)
{
    const std::string bytes = "a\0\n \xff"s;
    captured_dialogue run = run_captured("", [&] {
        write_text(bytes);
        write_text("");
        write_text(" end");
    });
    EXPECT_EQ(run.output, bytes + " end");
}

} // namespace
