// pobblewick.exe under Wine, its standard input and output pipes of the host
// system as a user's shell or script gives them: Wine passes the end of such
// a pipe on as Windows' own pipes never do, as a read of nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "expected_dialogues.h"
#include "expected_texts.h"
#include "wine_dialogue.h"

namespace {

using namespace expected;

// A run that takes all its time has hung: a spin at the end of the input, say.
void expect_no_hang(const process_ending& run)
{
    EXPECT_FALSE(run.hung) << "still running when the time was up; it wrote: "
                           << testing::PrintToString(run.output);
}

TEST(host_pipes, a_whole_session_ends_with_the_farewell_and_status_0)
{
    for (const session& whole : sessions::whole_session) {
        SCOPED_TRACE(whole.name);
        process_ending run = run_under_wine(whole.input);
        expect_no_hang(run);
        EXPECT_EQ(run.output, whole.output);
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.exit_code, whole.status);
    }
}

class host_pipes_at_end_of_input : public testing::TestWithParam<session> {};

TEST_P(host_pipes_at_end_of_input, writes_one_line_feed_and_exits_0_at_once)
{
    process_ending run = run_under_wine(GetParam().input);
    expect_no_hang(run);
    EXPECT_EQ(run.output, GetParam().output);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, GetParam().status);
}

INSTANTIATE_TEST_SUITE_P(every_read, host_pipes_at_end_of_input,
                         testing::ValuesIn(sessions::every_read),
                         [](const auto& info) { return std::string(info.param.name); });

std::string maps_of(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    return {std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
}

TEST(host_pipes, a_dialogue_fed_in_parts_sleeps_while_it_waits_in_the_process_that_was_started)
{
    child_process dialogue = start_under_wine();
    ASSERT_TRUE(send(dialogue, "root\n"));
    EXPECT_TRUE(wait_until_reading_after(dialogue, first_screen + root_prompt));
    // The process to look into, for a test that reads its memory.
    EXPECT_NE(maps_of(dialogue.pid).find("pobblewick.exe"), std::string::npos);
    ASSERT_TRUE(send(dialogue, "q\n"));
    EXPECT_TRUE(wait_until_reading_after(dialogue, parting + prompt));
    process_ending run = ending_of(dialogue);
    expect_no_hang(run);
    EXPECT_EQ(run.output, first_screen + root_prompt + parting + prompt + "\n");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(host_pipes, ends_quietly_with_status_1_when_its_reader_goes_away)
{
    // As in `yes help | wine pobblewick.exe | head -1`.
    child_process dialogue = start_under_wine();
    ASSERT_TRUE(wait_until_reading_after(dialogue, first_screen));
    stop_reading(dialogue, from::output);
    std::string endless;
    for (int i = 0; i < 100000; ++i)
        endless += "help\n";
    send(dialogue, endless);
    process_ending run = ending_of(dialogue);
    expect_no_hang(run);
    EXPECT_EQ(run.errors, "");
    EXPECT_EQ(run.exit_code, 1);
}

} // namespace
