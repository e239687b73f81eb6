// What is typed at the root password prompt leaves no copy behind: no run of
// eight of its bytes anywhere in the program's writable memory once an entry
// has been refused, or the prompt given up, however long the entry, however
// it came in, and whether the dynamic linker binds symbols at once or looks
// them up at every call (saving every register on the stack each time).

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>

#include <sys/wait.h>

#include "distinctive_entry.h"
#include "dynamic_binding.h"
#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "sanitizers.h"
#include "terminal_session.h"

namespace {

const process_settings at_a_terminal = {.terminal = terminal_use::controlling};
using namespace expected;

constexpr const char* emulator_scanned =
    "under qemu-user the process scanned is the emulator, and a 64-bit program's memory lies "
    "among the emulator's own, which holds the emulated processor's registers that no native "
    "scan can see; the native and 32-bit builds scan the program's memory";

// The program, wherever it reads from: a terminal or a pipe. typed sends keys
// as a user (or a script) would, shown_until reads what it writes up to the
// given text, and waiting says when it has gone to sleep in a read.
class dialogue {
public:
    virtual ~dialogue() = default;
    virtual pid_t pid() const = 0;
    virtual void typed(const std::string& keys) = 0;
    virtual std::string shown_until(const std::string& text) = 0;
    virtual int ended() = 0; // leaves, and returns the wait status
    bool waiting() const
    {
        return eventually([this] { return is_asleep(pid()); });
    }
};

class on_terminal : public dialogue {
public:
    explicit on_terminal(const binding& how)
        : session_(start_program(
              {.terminal = terminal_use::controlling, .environment = environment_of(how)}))
    {
    }
    pid_t pid() const override { return session_.program; }
    void typed(const std::string& keys) override
    {
        std::string typed = keys;
        for (char& c : typed)
            if (c == '\n')
                c = '\r';
        type_keys(session_, typed);
    }
    // What was typed is on the screen too, before the answers, while typing
    // shows.
    std::string shown_until(const std::string& text) override
    {
        std::string shown = screen_until(session_, on_screen(text));
        return shown.ends_with(on_screen(text)) ? text : shown;
    }
    int ended() override
    {
        typed("quit\ny\n");
        return finish(session_);
    }

private:
    child_process session_;
};

class through_pipes : public dialogue {
public:
    explicit through_pipes(const binding& how = as_built)
        : program_(start_program({.environment = environment_of(how)}))
    {
    }
    pid_t pid() const override { return program_.pid; }
    void typed(const std::string& keys) override { send(program_, keys); }
    std::string shown_until(const std::string& text) override
    {
        return read_until(program_, from::output, text);
    }
    int ended() override
    {
        typed("quit\ny\n");
        read_until(program_, from::output, farewell);
        return finish(program_);
    }

private:
    child_process program_;
};

enum class where { at_a_terminal, through_a_pipe };

std::string name_of(where at)
{
    return at == where::at_a_terminal ? "at_a_terminal" : "through_a_pipe";
}

void PrintTo(where at, std::ostream* out)
{
    *out << name_of(at);
}

std::unique_ptr<dialogue> start_dialogue(where at, const binding& how)
{
    if (at == where::at_a_terminal)
        return std::make_unique<on_terminal>(how);
    return std::make_unique<through_pipes>(how);
}

// At a terminal the program is not dumpable while its prompt waits there, and
// only root may look into it then.
bool skip_if_unreadable(const dialogue& program)
{
    return !can_read_memory(program.pid());
}

enum class when { once_refused, once_given_up };

void PrintTo(when moment, std::ostream* out)
{
    *out << (moment == when::once_refused ? "once_refused" : "once_given_up");
}

using entry_case = std::tuple<std::size_t, where, binding, when>;

class entry_of_length : public testing::TestWithParam<entry_case> {};

TEST_P(entry_of_length, leaves_no_run_of_eight_of_its_bytes_in_memory)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    if (under_64_bit_emulator)
        GTEST_SKIP() << emulator_scanned;
    const auto& [length, at, how, moment] = GetParam();
    const std::string entry = distinctive_entry(length);
    std::unique_ptr<dialogue> program = start_dialogue(at, how);
    program->shown_until(prompt);
    program->typed("root\n");
    program->shown_until(root_prompt);
    program->typed(entry + "\n");
    EXPECT_EQ(program->shown_until(refusal + root_prompt), refusal + root_prompt);
    ASSERT_TRUE(program->waiting());

    if (moment == when::once_refused) {
        if (skip_if_unreadable(*program))
            GTEST_SKIP() << "the program is not dumpable while its prompt waits at a terminal, "
                            "and only root may read its memory then";
        // The scan sees what the program keeps: the refusal it last wrote.
        EXPECT_TRUE(memory_holds(program->pid(), "SO obvious--try"));
        EXPECT_EQ(run_found_in_memory(program->pid(), entry), "");
    }
    program->typed("q\n");
    EXPECT_EQ(program->shown_until(parting + prompt), parting + prompt);
    if (moment == when::once_given_up) {
        ASSERT_TRUE(program->waiting());
        EXPECT_EQ(run_found_in_memory(program->pid(), entry), "");
    }
    int status = program->ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string name_of_entry_case(const testing::TestParamInfo<entry_case>& info)
{
    const auto& [length, at, how, moment] = info.param;
    return std::to_string(length) + "_bytes_" + name_of(at) + "_" + how.name +
           (moment == when::once_refused ? "_once_refused" : "_once_given_up");
}

// Lengths either side of the copies' and the scans' steps: 8 takes the same
// short copy as any shorter entry, and a window of fewer bytes would match
// by chance anywhere.
INSTANTIATE_TEST_SUITE_P(
    every_boundary, entry_of_length,
    testing::Combine(testing::Values(8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200),
                     testing::Values(where::at_a_terminal, where::through_a_pipe),
                     testing::Values(as_built, every_call, at_start),
                     testing::Values(when::once_refused, when::once_given_up)),
    name_of_entry_case);

// The words after the command word are in the input buffer before the root
// prompt is even asked for; none of them may reach the command word.
using typed_ahead_case = std::tuple<where, binding>;

class entry_typed_ahead : public testing::TestWithParam<typed_ahead_case> {};

TEST_P(entry_typed_ahead, on_the_command_line_leaves_no_run_in_memory_once_given_up)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    if (under_64_bit_emulator)
        GTEST_SKIP() << emulator_scanned;
    const auto& [at, how] = GetParam();
    const std::string entry = distinctive_entry(20, 1);
    std::unique_ptr<dialogue> program = start_dialogue(at, how);
    program->shown_until(prompt);
    program->typed("help root " + entry + " more\n");
    const std::string answers =
        command_list + prompt + root_prompt + refusal + root_prompt + refusal + root_prompt;
    EXPECT_EQ(program->shown_until(answers), answers);
    program->typed("q\n");
    EXPECT_EQ(program->shown_until(parting + prompt), parting + prompt);
    ASSERT_TRUE(program->waiting());
    EXPECT_EQ(run_found_in_memory(program->pid(), entry), "");
    int status = program->ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

std::string name_of_typed_ahead_case(const testing::TestParamInfo<typed_ahead_case>& info)
{
    const auto& [at, how] = info.param;
    return name_of(at) + "_" + how.name;
}

INSTANTIATE_TEST_SUITE_P(after_help_and_root, entry_typed_ahead,
                         testing::Combine(testing::Values(where::at_a_terminal,
                                                          where::through_a_pipe),
                                          testing::Values(as_built, every_call, at_start)),
                         name_of_typed_ahead_case);

TEST(two_entries_on_one_line, leave_no_run_of_either_once_both_are_refused)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    if (under_64_bit_emulator)
        GTEST_SKIP() << emulator_scanned;
    const std::string first = distinctive_entry(12, 2), second = distinctive_entry(12, 3);
    through_pipes program;
    program.shown_until(prompt);
    program.typed("root\n" + first + " " + second + "\n");
    const std::string answers = root_prompt + refusal + root_prompt + refusal + root_prompt;
    EXPECT_EQ(program.shown_until(answers), answers);
    ASSERT_TRUE(program.waiting());
    EXPECT_EQ(run_found_in_memory(program.pid(), first), "") << "the first";
    EXPECT_EQ(run_found_in_memory(program.pid(), second), "") << "the second";
    program.typed("q\n");
    program.shown_until(parting + prompt);
    int status = program.ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// An entry, then the start of the next word with no end to it yet, as a
// writer that has sent part of a line leaves them: the program refuses the
// entry and then waits for the rest of the word, with nothing of the entry
// left while it waits.
TEST(entry_then_part_of_a_word, leaves_no_run_of_the_entry_while_the_rest_is_awaited)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    if (under_64_bit_emulator)
        GTEST_SKIP() << emulator_scanned;
    const std::string entry = distinctive_entry(200, 8);
    // Symbols looked up at every call: each lookup saves every register on
    // the stack, where bytes of the entry stay unless the stack below the
    // prompt is wiped before the program waits.
    through_pipes program(every_call);
    program.shown_until(prompt);
    program.typed("root\n" + entry + " qu");
    const std::string answers = root_prompt + refusal + root_prompt;
    EXPECT_EQ(program.shown_until(answers), answers);
    ASSERT_TRUE(program.waiting());
    EXPECT_EQ(run_found_in_memory(program.pid(), entry), "");
    program.typed("x\nq\n");
    const std::string rest = refusal + root_prompt + parting + prompt;
    EXPECT_EQ(program.shown_until(rest), rest);
    int status = program.ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A script's entries and the give-up word after them, with the next command
// word on the same line: nothing of the entries stays once the prompt is
// left, though none of them was followed by a read that could wait.
class script_line : public testing::TestWithParam<binding> {};

TEST_P(script_line, of_entries_given_up_leaves_no_run_of_them_in_memory)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    if (under_64_bit_emulator)
        GTEST_SKIP() << emulator_scanned;
    const std::string first = distinctive_entry(24, 6), second = distinctive_entry(40, 7);
    through_pipes program(GetParam());
    program.shown_until(prompt);
    program.typed("root " + first + " " + second + " q help\n");
    const std::string answers = root_prompt + refusal + root_prompt + refusal + root_prompt +
                                parting + prompt + command_list + prompt;
    EXPECT_EQ(program.shown_until(answers), answers);
    ASSERT_TRUE(program.waiting());
    EXPECT_EQ(run_found_in_memory(program.pid(), first), "") << "the first";
    EXPECT_EQ(run_found_in_memory(program.pid(), second), "") << "the second";
    int status = program.ended();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

INSTANTIATE_TEST_SUITE_P(with_the_next_command, script_line,
                         testing::Values(as_built, every_call, at_start),
                         [](const auto& info) { return std::string(info.param.name); });

// Ctrl-D in the middle of a line hands over what is typed so far: the entry
// comes in pieces, each read over the start of the last, a shorter one over
// a longer one, into a word that grows across reads.
struct pieces_case {
    const char* name;
    std::size_t sizes[3];
};

void PrintTo(const pieces_case& pieces, std::ostream* out)
{
    *out << pieces.name;
}

class entry_in_pieces : public testing::TestWithParam<pieces_case> {};

TEST_P(entry_in_pieces, leaves_no_run_in_memory_once_given_up)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << too_much_to_scan;
    if (under_64_bit_emulator)
        GTEST_SKIP() << emulator_scanned;
    const auto& sizes = GetParam().sizes;
    const std::string entry = distinctive_entry(sizes[0] + sizes[1] + sizes[2], 4);
    child_process session = start_program(at_a_terminal);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    std::size_t at = 0;
    for (std::size_t size : sizes) {
        ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
        type_keys(session, entry.substr(at, size) + (at + size == entry.size() ? "\r" : "\x04"));
        at += size;
    }
    EXPECT_EQ(screen_until(session, on_screen(refusal + root_prompt)),
              on_screen(refusal + root_prompt));
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(parting + prompt)), on_screen(parting + prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
    EXPECT_EQ(run_found_in_memory(session.program, entry), "");
    EXPECT_TRUE(leaves_with_status_0(session));
}

INSTANTIATE_TEST_SUITE_P(typed_with_ctrl_d, entry_in_pieces,
                         testing::Values(
                             pieces_case{
                                 "three_short_pieces", {13, 13, 14}
},
                             pieces_case{"a_long_piece_then_shorter_ones", {40, 12, 4}}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
