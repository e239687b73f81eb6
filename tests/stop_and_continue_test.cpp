// Stops at the root password prompt, whatever stops the program, under parents
// that put nothing back on the terminal: the program leaves the terminal as it
// was while it is stopped, hides typing again once it goes on, and writes the
// prompt again if it was waiting for an entry and someone else had the
// terminal meanwhile.

#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "terminal_session.h"

namespace {

const process_settings at_a_terminal = {.terminal = terminal_use::controlling};
const process_settings writing_to_a_pipe = {.terminal = terminal_use::controlling,
                                            .output = stream_to::pipe};
const process_settings as_a_job = {.terminal = terminal_use::job};
using namespace expected;

// An entry typed now is refused without being shown.
void expect_entry_hidden(child_process& session, const std::string& entry)
{
    type_keys(session, entry + "\r");
    EXPECT_EQ(screen_until(session, on_screen(refusal + root_prompt)),
              on_screen(refusal + root_prompt));
}

void give_up_and_leave(child_process& session, const termios& normal)
{
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    EXPECT_TRUE(same_settings(settings_of(session), normal));
    EXPECT_TRUE(leaves_with_status_0(session));
}

// Stops the program as nothing can keep it from being stopped, and continues
// it once it is; meanwhile the parent puts the terminal's settings back to
// put_back, if given, as a shell does when it takes the terminal back.
void stop_and_continue(child_process& session, const termios* put_back = nullptr)
{
    kill(session.pid, SIGSTOP);
    ASSERT_EQ(stopped_by(session), SIGSTOP);
    if (put_back)
        tcsetattr(session.slave, TCSANOW, put_back);
    kill(session.pid, SIGCONT);
}

// Another program run while this one is stopped turns echo off, as
// `stty -echo` does, and leaves it so; returns the settings it leaves.
termios another_program_turns_echo_off(const child_process& session)
{
    termios silent = settings_of(session);
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(session.slave, TCSANOW, &silent);
    return silent;
}

// The program has taken the continue, whatever it did with it, and waits
// again: what is typed now comes after it.
bool took_the_continue(const child_process& session)
{
    return eventually([&] { return is_asleep_with_no_signal_pending(session.program); });
}

struct stop_case {
    const char* name;
    bool parent_puts_echo_back; // as a shell does when it takes the terminal back
    std::string written_again;  // what the program writes once continued
};

void PrintTo(const stop_case& stop, std::ostream* out)
{
    *out << stop.name;
}

class stopped_by_sigstop : public testing::TestWithParam<stop_case> {};

// SIGSTOP cannot be caught: the program learns of the stop only from the
// terminal's settings once it goes on, and owes the prompt again only if they
// were put back meanwhile.
TEST_P(stopped_by_sigstop, and_continued_hides_typing_again_and_writes_the_prompt_again_if_owed)
{
    child_process session = start_program(at_a_terminal);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    stop_and_continue(session, GetParam().parent_puts_echo_back ? &normal : nullptr);
    EXPECT_TRUE(echo_becomes(session, false));
    ASSERT_TRUE(took_the_continue(session));
    type_keys(session, "after\r");
    const std::string answer = GetParam().written_again + refusal + root_prompt;
    EXPECT_EQ(screen_until(session, on_screen(answer)), on_screen(answer));
    give_up_and_leave(session, normal);
    EXPECT_EQ(session.screen.so_far.find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    whoever_sees_to_the_terminal, stopped_by_sigstop,
    testing::Values(stop_case{"the_parent_puts_echo_back_meanwhile", true, root_prompt},
                    stop_case{"nobody_touches_the_terminal_meanwhile", false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

class stopped_with_output_to_a_pipe : public testing::TestWithParam<stop_case> {};

// Whoever had the terminal meanwhile, a prompt written again would go into
// the pipe, where nobody at the terminal sees it.
TEST_P(stopped_with_output_to_a_pipe, goes_on_hidden_without_writing_the_prompt_again)
{
    child_process session = start_program(writing_to_a_pipe);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    stop_and_continue(session, GetParam().parent_puts_echo_back ? &normal : nullptr);
    EXPECT_TRUE(echo_becomes(session, false));
    ASSERT_TRUE(took_the_continue(session));

    type_keys(session, "after\rq\rquit\ry\r");
    EXPECT_EQ(read_until(session, from::output, ""),
              refusal + root_prompt + parting + prompt + leave_question + farewell);
    int status = finish(session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(session.screen.so_far.find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(whoever_sees_to_the_terminal, stopped_with_output_to_a_pipe,
                         testing::Values(stop_case{"the_parent_puts_echo_back_meanwhile", true, ""},
                                         stop_case{"nobody_touches_the_terminal_meanwhile", false,
                                                   ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// Types, at the root prompt, more entries than the terminal holds the answers
// of, and waits until the program waits to write them (not for the user),
// while nothing reads them; gives the answers as they will be shown, or
// nothing if the program never came to wait.
std::string type_more_entries_than_the_terminal_holds(child_process& session)
{
    constexpr int entries = 2000;
    std::string line, answers;
    for (int i = 0; i < entries; ++i) {
        line += "a ";
        answers += on_screen(refusal + root_prompt);
    }
    type_keys(session, line + "\r");
    if (!eventually(
            [&] { return bytes_waiting(session.master) > 0 && is_asleep(session.program); }))
        return "";
    return answers;
}

TEST(stopped_while_answering_entries_typed_ahead, goes_on_without_writing_the_prompt_again)
{
    child_process session = start_program(at_a_terminal);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    const std::string answers = type_more_entries_than_the_terminal_holds(session);
    ASSERT_FALSE(answers.empty());
    stop_and_continue(session);

    EXPECT_EQ(screen_until(session, answers), answers);
    give_up_and_leave(session, normal);
}

// A stop that the program sees (SIGTSTP, sent as Ctrl-Z sends it, though
// without the terminal throwing away the answers not yet shown) while it
// writes those answers, not while it waits for the user: nobody owes the
// prompt again then, nor later, when a SIGCONT from anyone comes while it
// waits.
TEST(sigtstp_while_answering_entries_typed_ahead, leaves_no_prompt_owed_for_a_later_continue)
{
    child_process session = start_program(as_a_job);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    const std::string answers = type_more_entries_than_the_terminal_holds(session);
    ASSERT_FALSE(answers.empty());
    kill(session.program, SIGTSTP);
    ASSERT_EQ(stopped_by(session), SIGTSTP);
    continue_in_foreground(session);
    EXPECT_EQ(screen_until(session, answers), answers);

    ASSERT_TRUE(took_the_continue(session));
    kill(session.program, SIGCONT);
    ASSERT_TRUE(took_the_continue(session));
    expect_entry_hidden(session, "after");
    give_up_and_leave(session, normal);
    EXPECT_EQ(session.screen.so_far.find("after"), std::string::npos);
}

// Ctrl-Z, fg and bg under a job-control parent that, unlike a shell, never
// changes the terminal: the settings seen while the program is stopped are
// the ones it left.
struct ctrl_z_case {
    const char* name;
    bool entry_after_each_fg;       // else nothing is typed until the last one
    bool echo_turned_off_meanwhile; // by another program, while stopped
};

void PrintTo(const ctrl_z_case& stops, std::ostream* out)
{
    *out << stops.name;
}

class ctrl_z_at_the_root_prompt : public testing::TestWithParam<ctrl_z_case> {};

TEST_P(ctrl_z_at_the_root_prompt, puts_the_terminal_back_and_fg_hides_typing_again_every_time)
{
    child_process session = start_program(as_a_job);
    // What the terminal is to be once the prompt is given up: as the program
    // found it, or as the other program left it.
    termios left = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "stop number " << round);
        ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
        type_keys(session, "\x1a");
        ASSERT_EQ(stopped_by(session), SIGTSTP);
        EXPECT_TRUE(same_settings(settings_of(session), left));
        if (GetParam().echo_turned_off_meanwhile)
            left = another_program_turns_echo_off(session);

        continue_in_foreground(session);
        ASSERT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(root_prompt));
        EXPECT_TRUE(echo_becomes(session, false));
        if (GetParam().entry_after_each_fg)
            expect_entry_hidden(session, "after" + std::to_string(round));
    }
    if (!GetParam().entry_after_each_fg)
        expect_entry_hidden(session, "after");
    give_up_and_leave(session, left);
    EXPECT_EQ(session.screen.so_far.find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    twice, ctrl_z_at_the_root_prompt,
    testing::Values(ctrl_z_case{"with_an_entry_typed_after_each_fg", true, false},
                    ctrl_z_case{"with_nothing_typed_until_the_last_fg", false, false},
                    ctrl_z_case{"with_echo_turned_off_by_another_program_while_stopped", true,
                                true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ctrl_z_then_bg_at_the_root_prompt, stops_again_at_the_read_and_fg_hides_typing_again)
{
    child_process session = start_program(as_a_job);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, "\x1a");
    EXPECT_EQ(stopped_by(session), SIGTSTP);

    continue_in_background(session);
    EXPECT_EQ(stopped_by(session), SIGTTIN);
    EXPECT_TRUE(same_settings(settings_of(session), normal));

    continue_in_foreground(session);
    EXPECT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(root_prompt));
    EXPECT_TRUE(echo_becomes(session, false));
    expect_entry_hidden(session, "after");
    give_up_and_leave(session, normal);
    EXPECT_EQ(session.screen.so_far.find("after"), std::string::npos);
}

// With noflsh set (`stty noflsh`), Ctrl-Z throws nothing typed away: an entry
// with Ctrl-Z typed right after it reaches the program together with the
// stop, as the read that takes it returns, and is still taken once fg
// continues the program.
TEST(ctrl_z_typed_right_after_an_entry_with_noflsh, takes_the_entry_once_fg_continues_the_program)
{
    child_process session = start_program(as_a_job);
    termios normal = settings_of(session);
    normal.c_lflag |= NOFLSH;
    ASSERT_EQ(tcsetattr(session.slave, TCSANOW, &normal), 0);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    type_keys(session, "q\r\x1a");
    ASSERT_EQ(stopped_by(session), SIGTSTP);
    continue_in_foreground(session);
    ASSERT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    EXPECT_TRUE(same_settings(settings_of(session), normal));
    EXPECT_TRUE(leaves_with_status_0(session));
}

// Anyone of the same user may send SIGCONT (a hangup comes with one, too):
// without a stop, nobody else had the terminal, and no prompt is owed, even
// after a real stop that owed one.
struct continue_case {
    const char* name;
    bool ctrl_z_and_fg_before;
};

void PrintTo(const continue_case& continues, std::ostream* out)
{
    *out << continues.name;
}

class continued_without_a_stop : public testing::TestWithParam<continue_case> {};

TEST_P(continued_without_a_stop, at_the_root_prompt_writes_nothing_and_keeps_typing_hidden)
{
    child_process session = start_program(as_a_job);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    if (GetParam().ctrl_z_and_fg_before) {
        type_keys(session, "\x1a");
        ASSERT_EQ(stopped_by(session), SIGTSTP);
        continue_in_foreground(session);
        ASSERT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(root_prompt));
        EXPECT_TRUE(echo_becomes(session, false));
    }
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(took_the_continue(session));
        kill(session.program, SIGCONT);
    }
    ASSERT_TRUE(took_the_continue(session));
    EXPECT_FALSE(echo_is_on(session));
    expect_entry_hidden(session, "after");
    give_up_and_leave(session, normal);
    EXPECT_EQ(session.screen.so_far.find("after"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(three_times, continued_without_a_stop,
                         testing::Values(continue_case{"from_the_start", false},
                                         continue_case{"after_a_ctrl_z_and_fg", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// The signal handlers of the hidden prompt are gone once it is given up: a
// stop at the command prompt leaves typing as it is, and shows it after fg.
TEST(ctrl_z_at_the_command_prompt_after_giving_up, leaves_typing_shown)
{
    child_process session = start_program(as_a_job);
    const termios normal = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(prompt)), on_screen(parting + prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));

    type_keys(session, "\x1a");
    EXPECT_EQ(stopped_by(session), SIGTSTP);
    continue_in_foreground(session);
    EXPECT_TRUE(same_settings(settings_of(session), normal));
    type_keys(session, "help\r");
    EXPECT_TRUE(screen_until(session, on_screen(command_list + prompt))
                    .ends_with(on_screen("help\n" + command_list + prompt)));
    EXPECT_TRUE(echo_is_on(session));
    EXPECT_TRUE(leaves_with_status_0(session));
}

// A stop while a write waits for a reader: the write is interrupted before it
// has written anything, and must be made again, not taken for an error.
TEST(stopped_while_a_write_waits, goes_on_writing_every_refusal)
{
    child_process session = start_program(writing_to_a_pipe);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    // More refusals than the pipe holds, while the test reads nothing.
    constexpr int entries = 1500;
    std::string line, answers;
    for (int i = 0; i < entries; ++i) {
        line += "a ";
        answers += refusal + root_prompt;
    }
    ASSERT_LT(pipe_capacity(session.output.from), static_cast<int>(answers.size()));
    type_keys(session, line + "\r");
    // Asleep with more to write than the pipe holds: in the write.
    ASSERT_TRUE(eventually(
        [&] { return bytes_waiting(session.output.from) > 0 && is_asleep(session.program); }));
    stop_and_continue(session);

    EXPECT_EQ(read_until(session, from::output, answers), answers);
    type_keys(session, "q\rquit\ry\r");
    EXPECT_EQ(read_until(session, from::output, ""), parting + prompt + leave_question + farewell);
    int status = finish(session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A terminal left in non-blocking mode: the program waits for input in poll,
// which a stop and continue interrupt; that is no end of input.
TEST(stopped_while_waiting_on_a_non_blocking_terminal, goes_on_taking_entries)
{
    child_process session = start_program(writing_to_a_pipe);
    EXPECT_EQ(read_until(session, from::output, prompt), first_screen);
    // The same open terminal as the program's standard input.
    fcntl(session.slave, F_SETFL, fcntl(session.slave, F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(to_root_prompt(session));

    stop_and_continue(session);
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));

    type_keys(session, "after\rq\rquit\ry\r");
    EXPECT_EQ(read_until(session, from::output, ""),
              refusal + root_prompt + parting + prompt + leave_question + farewell);
    int status = finish(session);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
