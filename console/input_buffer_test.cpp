#include "input_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The pieces the stand-in for the platform's read hands out, one per read;
// then the end of input. A plain function is what input_buffer takes.
std::vector<std::string> pieces;

std::size_t read_next_piece(char* buffer, std::size_t size)
{
    if (pieces.empty())
        return 0;
    std::string piece = pieces.front();
    pieces.erase(pieces.begin());
    std::size_t length = std::min(size, piece.size());
    std::memcpy(buffer, piece.data(), length);
    return length;
}

// Shows where the buffer's bytes are, beyond the part a read filled.
struct inspected_buffer : input_buffer {
    using input_buffer::input_buffer;
    const char* start() const { return eback(); }
};

TEST(input_buffer, a_shorter_piece_leaves_nothing_of_the_longer_one_before_it)
{
    pieces = {std::string(100, 'L'), std::string(10, 's')};
    std::stringbuf output;
    auto input = std::make_unique<inspected_buffer>(output, read_next_piece);
    char taken[100];
    ASSERT_EQ(input->sgetn(taken, sizeof taken), 100);
    ASSERT_EQ(input->sgetc(), 's'); // the next read, of the short piece

    const std::string held(input->start(), 100);
    EXPECT_EQ(held, std::string(10, 's') + std::string(90, '\0'));
}

TEST(input_buffer, wipes_what_was_taken_and_keeps_what_was_not)
{
    pieces = {"secret typed-ahead"};
    std::stringbuf output;
    auto input = std::make_unique<inspected_buffer>(output, read_next_piece);
    char taken[7];
    ASSERT_EQ(input->sgetn(taken, sizeof taken), 7);
    input->wipe_taken();
    EXPECT_EQ(std::string(input->start(), 18), std::string(7, '\0') + "typed-ahead");
    ASSERT_EQ(input->sgetn(taken, 5), 5);
    input->wipe_taken();
    EXPECT_EQ(std::string(input->start(), 18), std::string(12, '\0') + "-ahead");
}

} // namespace
