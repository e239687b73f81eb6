#include "wipe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class wipe_of : public testing::TestWithParam<std::size_t> {};

TEST_P(wipe_of, zeroes_every_byte_in_the_range_and_none_beside_it)
{
    const std::size_t size = GetParam();
    constexpr std::size_t guard = 16;
    std::vector<char> memory(guard + size + guard, 'x');
    wipe(memory.data() + guard, size);
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + guard), std::string(guard, 'x'));
    EXPECT_EQ(std::string(memory.begin() + guard, memory.end() - guard), std::string(size, '\0'));
    EXPECT_EQ(std::string(memory.end() - guard, memory.end()), std::string(guard, 'x'));
}

INSTANTIATE_TEST_SUITE_P(sizes_around_a_vector_and_a_page, wipe_of,
                         testing::Values(1, 15, 16, 17, 4096),
                         [](const auto& info) { return std::to_string(info.param) + "_bytes"; });

TEST(wipe, of_no_bytes_touches_nothing)
{
    char byte = 'x';
    wipe(&byte, 0);
    wipe(nullptr, 0);
    EXPECT_EQ(byte, 'x');
}

} // namespace
