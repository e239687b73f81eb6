// What is typed at the root password prompt leaves no copy behind: none in the
// program's memory once an entry has been refused, or the prompt given up, and
// no core dump can be written while the prompt is up.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include <sys/resource.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "sanitizers.h"
#include "terminal_session.h"

namespace {

const char* const program[] = {"pobblewick", nullptr};
using namespace expected;

// Letters and digits in an order that nothing else in the program has.
std::string distinctive_entry(std::size_t size)
{
    constexpr std::string_view alphabet =
        "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";
    std::uint32_t state = 2463534242u + static_cast<std::uint32_t>(size);
    std::string entry;
    while (entry.size() < size) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        entry += alphabet[state % alphabet.size()];
    }
    return entry;
}

// Whether 12 bytes of the entry, from its start, its middle or its end, are
// anywhere in the program's writable memory.
bool memory_holds_part_of(pid_t pid, std::string_view entry)
{
    constexpr std::size_t part = 12;
    for (std::size_t at : {std::size_t{0}, (entry.size() - part) / 2, entry.size() - part})
        if (memory_holds(pid, entry.substr(at, part)))
            return true;
    return false;
}

class entry_of : public testing::TestWithParam<std::size_t> {};

TEST_P(entry_of, leaves_no_copy_in_memory_once_refused_or_given_up)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer maps terabytes of shadow memory, too much to "
                        "scan; the release and clang builds scan the program's memory";
#ifdef POBBLEWICK_UNDER_EMULATOR
    GTEST_SKIP() << "under qemu-user the process scanned is the emulator, whose memory also "
                    "holds the emulated processor's registers, which no native scan can see "
                    "(on armhf the first 64 bytes of an entry were in qemu's heap, not in the "
                    "program's memory); the native builds scan the program's memory";
#endif
    terminal_session session = start_on_terminal(POBBLEWICK_BINARY, program);
    screen_until(session, on_screen(prompt));
    type_keys(session, "root\r");
    screen_until(session, on_screen(root_prompt));
    const std::string entry = distinctive_entry(GetParam());

    type_keys(session, entry + "\r");
    screen_until(session, on_screen(refusal + root_prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
    // The scan sees what the program keeps: the refusal it last wrote.
    EXPECT_TRUE(memory_holds(session.child, "SO obvious--try"));
    EXPECT_FALSE(memory_holds_part_of(session.child, entry)) << "at the root prompt";

    type_keys(session, "q\r");
    screen_until(session, on_screen(parting + prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
    EXPECT_FALSE(memory_holds_part_of(session.child, entry)) << "at the command prompt";

    EXPECT_TRUE(leaves_with_status_0(session));
}

INSTANTIATE_TEST_SUITE_P(every_length, entry_of, testing::Values(12, 40, 200),
                         [](const auto& info) { return std::to_string(info.param) + "_bytes"; });

rlimit core_limit_of(pid_t pid)
{
    rlimit limit{};
    prlimit(pid, RLIMIT_CORE, nullptr, &limit);
    return limit;
}

TEST(root_prompt, allows_no_core_dump_while_it_is_up_and_puts_the_limit_back_after)
{
    terminal_session session = start_on_terminal(POBBLEWICK_BINARY, program);
    screen_until(session, on_screen(prompt));
    rlimit allowed = core_limit_of(session.child);
    if (allowed.rlim_max == 0)
        GTEST_SKIP() << "core dumps are not allowed here at all";
    allowed.rlim_cur = allowed.rlim_max == RLIM_INFINITY ? rlim_t{1} << 20 : allowed.rlim_max;
    ASSERT_EQ(prlimit(session.child, RLIMIT_CORE, &allowed, nullptr), 0);

    type_keys(session, "root\r");
    screen_until(session, on_screen(root_prompt));
    EXPECT_EQ(core_limit_of(session.child).rlim_cur, 0u);
    EXPECT_EQ(core_limit_of(session.child).rlim_max, allowed.rlim_max);

    type_keys(session, "q\r");
    screen_until(session, on_screen(parting + prompt));
    EXPECT_EQ(core_limit_of(session.child).rlim_cur, allowed.rlim_cur);
    EXPECT_EQ(core_limit_of(session.child).rlim_max, allowed.rlim_max);
}

} // namespace
