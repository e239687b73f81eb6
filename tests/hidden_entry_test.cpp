// The root password prompt at a terminal: what is typed stays off the screen,
// and the terminal always gets its echo back.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "sandbox.h"
#include "terminal_session.h"

namespace {

const process_settings at_a_terminal = {.terminal = terminal_use::controlling};
using namespace expected;

// The screen without the program's path, which a shell shows as it is typed
// and in its job notices: a folder named "after" must not fail a test.
std::string screen_without_the_path(std::string screen)
{
    const std::string path = POBBLEWICK_BINARY;
    for (auto at = screen.find(path); at != std::string::npos; at = screen.find(path, at))
        screen.erase(at, path.size());
    return screen;
}

TEST(hidden_entry, entries_are_not_echoed_and_are_taken_word_by_word)
{
    child_process session = start_program(at_a_terminal);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    type_keys(session, "s3cr3t\r");
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));

    // A whole line of entries: each refused in turn, none lost, none shown.
    type_keys(session, "one two\tthree\r");
    EXPECT_EQ(screen_until(session, on_screen(refusal + root_prompt + refusal + root_prompt +
                                              refusal + root_prompt)),
              on_screen(refusal + root_prompt + refusal + root_prompt + refusal + root_prompt));

    // The words after the give-up word are command words again, with echo back on.
    type_keys(session, "q help\r");
    EXPECT_EQ(screen_until(session, "\ntux" + on_screen(prompt)).substr(0, parting.size()),
              parting);
    EXPECT_TRUE(echo_is_on(session));

    type_keys(session, "exit\r");
    EXPECT_EQ(screen_until(session, "(y/n) "), on_screen("exit\n" + leave_question));
    type_keys(session, "y\r");
    int status = finish(session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(session.screen.so_far.find("s3cr3t"), std::string::npos);
    EXPECT_EQ(session.screen.so_far.find("three"), std::string::npos);
}

TEST(hidden_entry, ctrl_c_ends_the_program_by_sigint_with_echo_restored)
{
    child_process session = start_program(at_a_terminal);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, "\x03");
    int status = finish(session);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(echo_is_on(session));
}

TEST(hidden_entry, end_of_input_restores_echo)
{
    child_process session = start_program(at_a_terminal);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, "\x04");
    int status = finish(session);
    EXPECT_EQ(session.screen.so_far.substr(session.screen.handed), on_screen("\n"));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(echo_is_on(session));
}

struct ignored_signal {
    const char* name;
    int number;
    const char* key;    // what the terminal turns into it
    void (*in_child)(); // the sandbox the program runs in, if any
};

void PrintTo(const ignored_signal& ignored, std::ostream* out)
{
    *out << ignored.name;
}

class ignored_from_the_start : public testing::TestWithParam<ignored_signal> {};

TEST_P(ignored_from_the_start, a_signal_typed_at_the_root_prompt_stays_ignored)
{
    if (GetParam().in_child && !sandboxes_can_be_made())
        GTEST_SKIP() << "no seccomp filter can be installed here";
    child_process session = start_program({.terminal = terminal_use::controlling,
                                           .ignored_signal = GetParam().number,
                                           .in_child = GetParam().in_child});
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, GetParam().key);
    // Once the first entry is answered, whatever the key did has been done.
    type_keys(session, "first\r");
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));
    EXPECT_FALSE(echo_is_on(session));
    type_keys(session, "second\r");
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    EXPECT_TRUE(echo_is_on(session));
    EXPECT_TRUE(leaves_with_status_0(session));
}

// A quit that is ignored writes no core, so it needs no SIGKILL where a
// sandbox keeps the program dumpable.
INSTANTIATE_TEST_SUITE_P(
    as_nohup_leaves_it, ignored_from_the_start,
    testing::Values(ignored_signal{"ctrl_c", SIGINT, "\x03", nullptr},
                    ignored_signal{"ctrl_backslash_in_a_sandbox_that_keeps_the_program_dumpable",
                                   SIGQUIT, "\x1c", refuse_dumpability}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(hidden_entry, on_a_terminal_that_had_echonl_set_not_even_enter_shows)
{
    child_process session = start_program(at_a_terminal);
    screen_until(session, on_screen(prompt));
    termios normal = settings_of(session);
    normal.c_lflag |= ECHONL;
    tcsetattr(session.slave, TCSANOW, &normal);
    ASSERT_TRUE(to_root_prompt(session));

    type_keys(session, "s3cr3t\r");
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    EXPECT_TRUE(same_settings(settings_of(session), normal));
}

struct typed_ahead {
    const char* name;
    const char* keys;
};

void PrintTo(const typed_ahead& keys, std::ostream* out)
{
    *out << keys.name;
}

class give_up_word_typed_ahead : public testing::TestWithParam<typed_ahead> {};

TEST_P(give_up_word_typed_ahead, of_the_prompt_is_not_thrown_away)
{
    child_process session = start_program(at_a_terminal);
    screen_until(session, on_screen(prompt));
    type_keys(session, GetParam().keys);
    EXPECT_TRUE(screen_until(session, on_screen(prompt))
                    .ends_with(on_screen(root_prompt + parting + prompt)));
    EXPECT_TRUE(echo_is_on(session));
}

INSTANTIATE_TEST_SUITE_P(with_the_root_command, give_up_word_typed_ahead,
                         testing::Values(typed_ahead{"on_the_same_line", "root q\r"},
                                         typed_ahead{"on_the_next_line", "root\rq\r"}),
                         [](const auto& info) { return std::string(info.param.name); });

// setsid at a terminal: no job control, so no foreground to wait for.
TEST(hidden_entry, on_a_terminal_that_is_not_the_controlling_one_is_not_echoed)
{
    child_process session = start_program({.terminal = terminal_use::not_controlling});
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, "s3cr3t\r");
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    EXPECT_TRUE(echo_is_on(session));
    EXPECT_TRUE(leaves_with_status_0(session));
    EXPECT_EQ(session.screen.so_far.find("s3cr3t"), std::string::npos);
}

TEST(hidden_entry, a_write_error_at_the_prompt_ends_the_program_with_echo_restored)
{
    child_process session = start_program({.terminal = terminal_use::controlling,
                                           .output = stream_to::pipe,
                                           .ignored_signal = SIGPIPE});
    termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    // The reader goes away; SIGPIPE is ignored, so the refusal fails to be written.
    stop_reading(session, from::output);
    type_keys(session, "s3cr3t\r");
    int status = finish(session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_TRUE(
        session.screen.so_far.ends_with(on_screen("pobblewick: write error: Broken pipe\n")));
    EXPECT_TRUE(same_settings(settings_of(session), normal));
    EXPECT_EQ(session.screen.so_far.find("s3cr3t"), std::string::npos);
}

// Linux does not stop an orphaned process group, so Ctrl-Z is tried the way a
// person meets it: under an interactive shell with job control.
TEST(hidden_entry, ctrl_z_shows_typing_until_fg_hides_it_again)
{
    // The shell keeps a history of what is typed at it, and trims it: in a
    // HOME of its own.
    child_process session = start({
        .command = {"/bin/bash",    "--norc", "--noprofile", "--noediting", "-i"},
        .terminal = terminal_use::controlling,
        .environment = {"PS1=shell> "}
    });
    screen_until(session, "shell> ");
    type_keys(session, POBBLEWICK_BINARY "\r");
    screen_until(session, on_screen(prompt));
    ASSERT_TRUE(to_root_prompt(session));

    type_keys(session, "\x1a");
    EXPECT_NE(screen_until(session, "shell> ").find("Stopped"), std::string::npos);
    EXPECT_TRUE(echo_is_on(session));

    type_keys(session, "fg\r");
    EXPECT_TRUE(echo_becomes(session, false));
    type_keys(session, "after\r");
    EXPECT_TRUE(screen_until(session, on_screen(refusal + root_prompt))
                    .ends_with(on_screen(refusal + root_prompt)));
    type_keys(session, "q\r");
    screen_until(session, on_screen(prompt));
    EXPECT_TRUE(echo_is_on(session));

    type_keys(session, "quit\ry\r");
    screen_until(session, "shell> ");
    type_keys(session, "exit\r");
    finish(session);
    EXPECT_EQ(screen_without_the_path(session.screen.so_far).find("after"), std::string::npos);
}

// The program leads its own session on the terminal: its process group is
// orphaned, and the system throws a SIGTSTP away rather than stop it. The
// handler has shown typing meanwhile, and must hide it again.
TEST(hidden_entry, a_stop_that_an_orphaned_program_cannot_obey_leaves_typing_hidden)
{
    child_process session = start_program(at_a_terminal);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    kill(session.pid, SIGTSTP);
    // Asleep as it was before the stop is no sign that it has been handled.
    ASSERT_TRUE(eventually([&] { return is_asleep_with_no_signal_pending(session.program); }));
    EXPECT_FALSE(echo_is_on(session));
    type_keys(session, "s3cr3t\r");
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    EXPECT_TRUE(leaves_with_status_0(session));
    EXPECT_EQ(session.screen.so_far.find("s3cr3t"), std::string::npos);
}

} // namespace
