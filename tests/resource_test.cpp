// The program on descriptors and limits that most runs never meet:
// non-blocking pipes with a slow reader or input that comes late, a poll that
// fails for good, and a small stack.

#include <gtest/gtest.h>

#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "sanitizers.h"

namespace {

using namespace expected;

bool exited_with(int status, int code)
{
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// Enough help commands that their answers fill a pipe many times over.
struct many_helps {
    std::string input;
    std::string output = first_screen;
};

many_helps help_commands(int count)
{
    many_helps helps;
    for (int i = 0; i < count; ++i) {
        helps.input += "help\n";
        helps.output += command_list + prompt;
    }
    return helps;
}

// Until the program waits on its output pipe (or has ended). The pipe is full
// then, but for what fits no page of it.
bool waits_on_full_output(const child_process& run)
{
    return eventually([&] {
        return has_ended(run.pid) ||
               (bytes_waiting(run.output.from) > pipe_capacity(run.output.from) / 2 &&
                is_asleep(run.pid));
    });
}

// Makes every later poll of the program fail: it may watch no descriptor.
void forbid_descriptors(const child_process& run)
{
    rlimit none{0, 0};
    ASSERT_EQ(prlimit(run.pid, RLIMIT_NOFILE, &none, nullptr), 0);
}

TEST(non_blocking_output, with_a_slow_reader_gets_every_byte_out)
{
    child_process run = start_program({.output = stream_to::non_blocking_pipe});
    many_helps helps = help_commands(3000);
    send(run, helps.input + "quit\ny\n");
    ASSERT_TRUE(waits_on_full_output(run));
    EXPECT_EQ(read_until(run, from::output, ""), helps.output + leave_question + farewell);
    EXPECT_EQ(read_until(run, from::errors, ""), "");
    EXPECT_TRUE(exited_with(finish(run), 0));
}

TEST(non_blocking_input, whose_data_comes_late_is_waited_for)
{
    child_process run = start_program({.input = stream_to::non_blocking_pipe});
    EXPECT_EQ(read_until(run, from::output, prompt), first_screen);
    ASSERT_TRUE(eventually([&] { return is_asleep(run.pid) || has_ended(run.pid); }));
    send(run, "help\nquit\ny\n");
    EXPECT_EQ(read_until(run, from::output, ""), command_list + prompt + leave_question + farewell);
    EXPECT_EQ(read_until(run, from::errors, ""), "");
    EXPECT_TRUE(exited_with(finish(run), 0));
}

TEST(failing_poll, on_non_blocking_input_is_the_end_of_input)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own when the program "
                        "ends normally (the leak check reads /proc, the type check opens a pipe), "
                        "and none are allowed here";
    child_process run = start_program({.input = stream_to::non_blocking_pipe});
    EXPECT_EQ(read_until(run, from::output, prompt), first_screen);
    ASSERT_TRUE(eventually([&] { return is_asleep(run.pid); }));
    forbid_descriptors(run);
    // The poll under way still sees this; the next one fails.
    send(run, "help\n");
    EXPECT_EQ(read_until(run, from::output, ""), command_list + prompt + "\n");
    EXPECT_EQ(read_until(run, from::errors, ""), "");
    EXPECT_TRUE(exited_with(finish(run), 0));
}

TEST(failing_poll, on_non_blocking_output_is_a_write_error)
{
    child_process run = start_program({.output = stream_to::non_blocking_pipe});
    many_helps helps = help_commands(3000);
    send(run, helps.input);
    ASSERT_TRUE(waits_on_full_output(run));
    forbid_descriptors(run);
    // Room for one more piece, after which the program must wait again; the
    // rest is read only once it has ended, so that it cannot write on.
    char piece[4096];
    ASSERT_EQ(read(run.output.from, piece, sizeof piece), static_cast<ssize_t>(sizeof piece));
    EXPECT_TRUE(eventually([&] { return has_ended(run.pid); }));
    std::string output = std::string(piece, sizeof piece) + read_until(run, from::output, "");
    EXPECT_EQ(read_until(run, from::errors, ""), "pobblewick: write error: Invalid argument\n");
    EXPECT_TRUE(exited_with(finish(run), 1));
    EXPECT_TRUE(helps.output.starts_with(output));
}

TEST(small_stack, of_64_kib_still_runs_a_dialogue)
{
    child_process run = start({
        .command = {"/bin/sh", "-c", "ulimit -s 64 && exec \"$0\"", POBBLEWICK_BINARY}
    });
    send(run, "help\nroot\nx q\nquit\ny\n");
    EXPECT_EQ(read_until(run, from::output, ""), first_screen + command_list + prompt +
                                                     root_prompt + refusal + root_prompt + parting +
                                                     prompt + leave_question + farewell);
    EXPECT_EQ(read_until(run, from::errors, ""), "");
    EXPECT_TRUE(exited_with(finish(run), 0));
}

} // namespace
