#include "wipe.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// The stack below a caller of wipe_traces, looked at after the wipe: a
// function called from the same frame, and returned from, left a pattern there
// first, as reading an entry leaves what it handled in its frames and a signal
// handled meanwhile leaves its frame with every register.
constexpr char planted = 'Q';

struct planted_area {
    std::uintptr_t from; // the deepest byte
    std::size_t size;
};

// Fills an array of its own frame, just below its caller's, with the pattern,
// and says where the array was.
[[gnu::noinline]] void plant_below(planted_area& where)
{
    volatile char area[terminal_trace_depth];
    for (volatile char& byte : area)
        byte = planted;
    where = {reinterpret_cast<std::uintptr_t>(&area[0]), sizeof area};
}

// How many bytes of the pattern are left in the area between two depths below
// its top. Frames called since overwrote the top of the area (this one's, for
// one), and its deepest bytes lie below the wipe's own array, so the tests
// look at neither edge.
[[gnu::noinline]] std::size_t left_between(const planted_area& area, std::size_t shallowest,
                                           std::size_t deepest)
{
    const volatile char* top = reinterpret_cast<const volatile char*>(area.from) + area.size;
    std::size_t left = 0;
    for (std::size_t depth = shallowest; depth < deepest; ++depth)
        left += top[-static_cast<std::ptrdiff_t>(depth) - 1] == planted;
    return left;
}

constexpr std::size_t edge = 512;

struct depth_case {
    const char* name;
    std::size_t depth; // asked of wipe_traces
    std::size_t wiped; // how deep the area must then be wiped
};

void PrintTo(const depth_case& asked, std::ostream* out)
{
    *out << asked.name;
}

class wipe_below_the_caller : public testing::TestWithParam<depth_case> {};

TEST_P(wipe_below_the_caller, leaves_nothing_that_earlier_calls_left_there)
{
    const depth_case& asked = GetParam();
    planted_area area;
    plant_below(area);
    ASSERT_EQ(left_between(area, edge, area.size - edge), area.size - 2 * edge)
        << "the pattern is not where it was planted";
    plant_below(area);
    wipe_traces(asked.depth);
    EXPECT_EQ(left_between(area, edge, asked.wiped), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    depths, wipe_below_the_caller,
    testing::Values(depth_case{"as_deep_as_for_a_script", script_trace_depth, script_trace_depth},
                    depth_case{"as_deep_as_at_a_terminal", terminal_trace_depth,
                               terminal_trace_depth - edge}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
