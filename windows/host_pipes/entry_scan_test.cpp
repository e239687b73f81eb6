// What is typed at the root password prompt of pobblewick.exe leaves no copy
// in the memory of the process that runs it under Wine, Wine's own included,
// where every system call saves the processor's registers: no run of eight
// of its bytes once it has been refused, or the prompt given up.

#include <gtest/gtest.h>

#include <string>

#include "distinctive_entry.h"
#include "expected_texts.h"
#include "process_probe.h"
#include "wine_dialogue.h"

namespace {

using namespace expected;

class entry_under_wine : public testing::TestWithParam<std::size_t> {};

TEST_P(entry_under_wine, leaves_no_run_of_eight_of_its_bytes_once_refused_or_given_up)
{
    const std::string entry = distinctive_entry(GetParam(), 8);
    child_process dialogue = start_under_wine();
    ASSERT_TRUE(send(dialogue, "root\n"));
    ASSERT_TRUE(wait_until_reading_after(dialogue, root_prompt));
    ASSERT_TRUE(send(dialogue, entry + "\n"));
    ASSERT_TRUE(wait_until_reading_after(dialogue, refusal + root_prompt));
    // The scan sees what the program keeps: the refusal it last wrote.
    EXPECT_TRUE(memory_holds(dialogue.pid, "SO obvious--try"));
    EXPECT_EQ(run_found_in_memory(dialogue.pid, entry), "") << "once refused";

    ASSERT_TRUE(send(dialogue, "q\n"));
    ASSERT_TRUE(wait_until_reading_after(dialogue, parting + prompt));
    EXPECT_EQ(run_found_in_memory(dialogue.pid, entry), "") << "once given up";

    ASSERT_TRUE(send(dialogue, "quit\ny\n"));
    process_ending run = ending_of(dialogue);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(every_boundary, entry_under_wine,
                         testing::Values(8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200),
                         [](const auto& info) { return std::to_string(info.param) + "_bytes"; });

} // namespace
