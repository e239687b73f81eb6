// The program at a terminal: what shows on the screen, and when.

#include <gtest/gtest.h>

#include <string>

#include <sys/wait.h>

#include "expected_texts.h"
#include "program_under_test.h"
#include "terminal_session.h"

namespace {

const process_settings at_a_terminal = {.terminal = terminal_use::controlling};

using namespace expected;

TEST(terminal, each_answer_shows_as_soon_as_enter_is_pressed)
{
    child_process session = start_program(at_a_terminal);

    // Nothing typed yet: the whole first screen is already there.
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(first_screen));

    type_keys(session, "help\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)),
              on_screen("help\n" + command_list + prompt));

    // Two words on one line: both answered without further typing.
    type_keys(session, "calc tux\r");
    EXPECT_EQ(screen_until(session, "(y/n) "),
              on_screen("calc tux\n" + calc_refusal + prompt + penguins_question));
    type_keys(session, "y\r");
    EXPECT_EQ(screen_until(session, "(y/n) "), on_screen("y\n" + linux_question));
    type_keys(session, "y\r");
    EXPECT_EQ(screen_until(session, "tapioca? "), on_screen("y\n" + tapioca_question));
    type_keys(session, "n\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)),
              on_screen("n\nAh, so you DO know Tux!" + prompt));

    type_keys(session, "quit\r");
    EXPECT_EQ(screen_until(session, "(y/n) "), on_screen("quit\n" + leave_question));
    type_keys(session, "y\r");
    int status = finish(session);
    EXPECT_EQ(session.screen.so_far.substr(session.screen.handed), on_screen("y\n" + farewell));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(terminal, ctrl_d_ends_the_dialogue_for_good)
{
    child_process session = start_program(at_a_terminal);
    screen_until(session, on_screen(prompt));

    // The first Ctrl-D hands over "hel" without ending the word; the second
    // ends the input, and the program must not wait for the terminal again.
    type_keys(session, "hel\x04");
    type_keys(session, "\x04");
    int status = finish(session);
    EXPECT_EQ(session.screen.so_far.substr(session.screen.handed),
              "hel" + on_screen(invalid_command + prompt + "\n"));
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
