// The tests' own way of starting a program (child_process.h), at its edges:
// a program that ends at once, one that never reads, one that is killed, one
// whose output outlives it, and what it leaves behind.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "child_process.h"
#include "expected_texts.h"
#include "program_under_test.h"

namespace {

using namespace expected;

// A shell that runs script.
process_settings shell(const std::string& script)
{
    return {
        .command = {"/bin/sh", "-c", script}
    };
}

TEST(child_process, tells_the_status_of_a_program_that_ends_at_once_without_reading)
{
    process_ending run = run_to_end(shell("exit 3"), {std::string(1 << 20, 'x')});
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.killed_by, 0);
    EXPECT_FALSE(run.hung);
    EXPECT_LT(run.input_fed, 1u << 20);
}

TEST(child_process, takes_all_a_program_writes_before_it_reads_its_input)
{
    // More than either pipe holds, both ways: the output is taken while the
    // input waits to be written, and then all of the input goes.
    const std::string input(1 << 20, 'x');
    process_ending run = run_to_end(shell("head -c 1000000 /dev/zero && exec cat"), {input});
    EXPECT_TRUE(run.output == std::string(1000000, '\0') + input)
        << run.output.size() << " bytes written";
    EXPECT_EQ(run.input_fed, input.size());
    EXPECT_EQ(run.exit_code, 0);
}

TEST(child_process, a_killed_program_ends_by_the_signal_with_what_it_wrote)
{
    child_process program = start_program();
    ASSERT_EQ(read_until(program, from::output, prompt), first_screen);
    kill(program.pid, SIGKILL);
    EXPECT_EQ(read_until(program, from::output, farewell), "");
    process_ending run = ending_of(program);
    EXPECT_EQ(run.killed_by, SIGKILL);
    EXPECT_EQ(run.exit_code, -1);
    EXPECT_FALSE(run.hung);
    EXPECT_EQ(run.output, first_screen);
}

TEST(child_process, finishes_when_the_program_ends_though_a_process_it_started_holds_its_output)
{
    // As Wine's server holds the pipes of the first program Wine starts.
    child_process program = start(shell("sleep 1000 & echo $!"));
    std::string holder = read_until(program, from::output, "\n");
    int status = finish(program);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_FALSE(holder.empty());
    EXPECT_EQ(kill(std::stoi(holder), SIGKILL), 0);
}

TEST(child_process, kills_and_reaps_a_program_still_running_when_it_goes)
{
    pid_t pid = -1;
    {
        child_process program = start_program();
        read_until(program, from::output, prompt);
        pid = program.pid;
    }
    EXPECT_EQ(waitpid(pid, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(child_process, gives_a_program_a_home_of_its_own_that_goes_with_it_and_the_entries_given)
{
    setenv("HISTFILE", "/nowhere/history", 1);
    process_settings how =
        shell("echo \"$HOME\"; ls -A \"$HOME\"; echo \"${HISTFILE-unset} $ENTRY\"");
    how.environment = {"ENTRY=given"};
    std::string home;
    {
        child_process program = start(how);
        std::string output = read_until(program, from::output, "");
        EXPECT_EQ(finish(program), 0);
        home = output.substr(0, output.find('\n'));
        EXPECT_EQ(output, home + "\nunset given\n");
        EXPECT_NE(home, getenv("HOME") ? getenv("HOME") : "");
        EXPECT_TRUE(std::filesystem::is_directory(home));
    }
    EXPECT_FALSE(std::filesystem::exists(home));
}

} // namespace
