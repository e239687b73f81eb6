// A stop at the root prompt makes the system save every register of the
// program in a signal frame on the stack, below the read that waits, where
// the frame stays after the program goes on. None of the registers may still
// hold bytes of an entry already refused, and no frame saved while an entry
// was being typed may stay once that entry has been refused.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <sys/ioctl.h>

#include "distinctive_entry.h"
#include "dynamic_binding.h"
#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "sanitizers.h"
#include "terminal_session.h"

namespace {

using namespace expected;

// A 64-bit program's stack under qemu-user is found by this entry of its
// environment.
constexpr const char* stack_mark = "POBBLEWICK_TEST_STACK=the program's own";

// Starts the program as a job, with the entry that finds its stack and the
// other entries given.
child_process start_marked(std::vector<std::string> environment = {})
{
    environment.push_back(stack_mark);
    return start_program({.terminal = terminal_use::job, .environment = environment});
}

// Where a run of the entry is in what can be scanned of the program, as text
// for a message, or empty when none is.
std::string run_found(pid_t pid, const std::string& entry)
{
    if (under_64_bit_emulator)
        return run_found_on_stack(pid, entry, stack_mark);
    return run_found_in_memory(pid, entry);
}

// Types the keys, and waits until the program has woken for them and sleeps
// in its read again with nothing typed left unread; returns whether it does.
bool typed_and_taken(child_process& session, const std::string& keys)
{
    const std::uint64_t before = sleeps_of(session.program);
    type_keys(session, keys);
    return eventually([&] {
        int unread = -1;
        return sleeps_of(session.program) > before && is_asleep(session.program) &&
               ioctl(session.slave, FIONREAD, &unread) == 0 && unread == 0;
    });
}

// The program sleeps in its read again.
bool waiting(const child_process& session)
{
    return eventually([&] { return is_asleep(session.program); });
}

// Ctrl-Z at the waiting prompt, and fg: the prompt is written again, and
// typing hidden. check is called while the program is stopped.
template <typename Check> void stop_and_continue(child_process& session, Check check)
{
    type_keys(session, "\x1a");
    ASSERT_EQ(stopped_by(session), SIGTSTP);
    check();
    continue_in_foreground(session);
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(root_prompt));
    ASSERT_TRUE(echo_becomes(session, false));
}

// Gives the prompt up: nothing of the entry is left then, and the program ends
// as it should.
void give_up_and_leave(child_process& session, const std::string& entry)
{
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(parting + prompt)), on_screen(parting + prompt));
    ASSERT_TRUE(waiting(session));
    EXPECT_EQ(run_found(session.program, entry), "") << "once given up";
    EXPECT_TRUE(leaves_with_status_0(session));
}

using refused_case = std::tuple<std::size_t, binding>;

class stopped_after_a_refusal : public testing::TestWithParam<refused_case> {};

TEST_P(stopped_after_a_refusal, leaves_no_run_of_the_entry_in_memory)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    const auto& [length, how] = GetParam();
    const std::string entry = distinctive_entry(length, 5);
    child_process session = start_marked(environment_of(how));
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, entry + "\r");
    EXPECT_EQ(screen_until(session, on_screen(refusal + root_prompt)),
              on_screen(refusal + root_prompt));
    ASSERT_TRUE(waiting(session));
    // At a terminal only root may look into the program before it leaves the
    // prompt, which makes it not dumpable.
    const bool readable = can_read_memory(session.program);
    ASSERT_NO_FATAL_FAILURE(stop_and_continue(session, [&] {
        if (readable) {
            EXPECT_EQ(run_found(session.program, entry), "") << "while stopped";
        }
    }));
    ASSERT_TRUE(waiting(session));
    if (readable) {
        EXPECT_EQ(run_found(session.program, entry), "") << "once continued";
    }
    give_up_and_leave(session, entry);
}

std::string name_of_refused_case(const testing::TestParamInfo<refused_case>& info)
{
    const auto& [length, how] = info.param;
    return std::to_string(length) + "_bytes_" + how.name;
}

// An entry read in one piece, and one long enough to be scanned as a long word.
INSTANTIATE_TEST_SUITE_P(by_ctrl_z, stopped_after_a_refusal,
                         testing::Combine(testing::Values(19, 200),
                                          testing::Values(as_built, every_call)),
                         name_of_refused_case);

// Ctrl-D in the middle of the entry hands over what is typed so far, and a
// stop then saves the registers that held it; the rest is typed after fg.
struct halves_case {
    const char* name;
    std::size_t length;
    // On arm64 under qemu-user: vectors of 2048 bits, the most the processor
    // may have, whose frame reaches deeper than any other.
    bool widest_vectors;
};

void PrintTo(const halves_case& halves, std::ostream* out)
{
    *out << halves.name;
}

class stopped_halfway_through_an_entry : public testing::TestWithParam<halves_case> {};

TEST_P(stopped_halfway_through_an_entry, leaves_no_run_of_it_in_memory_once_it_is_refused)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    const halves_case& halves = GetParam();
    std::vector<std::string> environment;
#if defined(POBBLEWICK_UNDER_EMULATOR) && defined(__aarch64__)
    if (halves.widest_vectors)
        environment.push_back("QEMU_CPU=max,sve-default-vector-length=256");
#else
    if (halves.widest_vectors)
        GTEST_SKIP() << "only arm64 under qemu-user is given vectors of 2048 bits";
#endif
    const std::string entry = distinctive_entry(halves.length, 6);
    const std::size_t half = halves.length / 2;
    child_process session = start_marked(environment);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    ASSERT_TRUE(typed_and_taken(session, entry.substr(0, half) + "\x04"));
    ASSERT_NO_FATAL_FAILURE(stop_and_continue(session, [] {}));
    type_keys(session, entry.substr(half) + "\r");
    EXPECT_EQ(screen_until(session, on_screen(refusal + root_prompt)),
              on_screen(refusal + root_prompt));
    ASSERT_TRUE(waiting(session));
    if (can_read_memory(session.program)) {
        EXPECT_EQ(run_found(session.program, entry), "") << "once refused";
    }
    give_up_and_leave(session, entry);
}

INSTANTIATE_TEST_SUITE_P(
    by_ctrl_z, stopped_halfway_through_an_entry,
    testing::Values(halves_case{"40_bytes", 40, false}, halves_case{"200_bytes", 200, false},
                    halves_case{"200_bytes_with_the_widest_vectors", 200, true}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
