// While the root password prompt waits at a terminal, nothing can write an
// image of the program's memory, where an entry could be: the core limit is
// 0, the program is not dumpable (so a core pattern that pipes to a program
// writes nothing either, and no other process of the user can read it), and
// where neither can be changed, a signal that would write an image ends it
// without one. Everything is as it was once the prompt is given up.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "sandbox.h"
#include "sanitizers.h"
#include "terminal_session.h"

namespace {

const process_settings at_a_terminal = {.terminal = terminal_use::controlling};
using namespace expected;

rlimit core_limit_of(pid_t pid)
{
    rlimit limit{};
    prlimit(pid, RLIMIT_CORE, nullptr, &limit);
    return limit;
}

// Opens the soft limit as far as the hard one allows; false if it is 0.
bool allow_cores(pid_t pid)
{
    rlimit allowed = core_limit_of(pid);
    if (allowed.rlim_max == 0)
        return false;
    allowed.rlim_cur = allowed.rlim_max == RLIM_INFINITY ? rlim_t{1} << 24 : allowed.rlim_max;
    return prlimit(pid, RLIMIT_CORE, &allowed, nullptr) == 0;
}

void give_up(child_process& session)
{
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(parting + prompt)), on_screen(parting + prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
}

// With nothing in the way, and in a sandbox that lets the program change the
// limit but not its dumpability, where a signal that dumps ends it by SIGKILL
// instead, at every root prompt.
struct limit_case {
    const char* name;
    void (*in_child)();
};

void PrintTo(const limit_case& limit, std::ostream* out)
{
    *out << limit.name;
}

class root_prompt_limit : public testing::TestWithParam<limit_case> {};

TEST_P(root_prompt_limit, allows_no_core_dump_while_it_is_up_and_puts_the_limit_back_each_time)
{
    if (GetParam().in_child && !sandboxes_can_be_made())
        GTEST_SKIP() << "no seccomp filter can be installed here";
    child_process session =
        start_program({.terminal = terminal_use::controlling, .in_child = GetParam().in_child});
    screen_until(session, on_screen(prompt));
    if (!allow_cores(session.pid))
        GTEST_SKIP() << "core dumps are not allowed here at all";
    const rlimit allowed = core_limit_of(session.pid);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "root prompt number " << round);
        ASSERT_TRUE(to_root_prompt(session));
        EXPECT_EQ(core_limit_of(session.pid).rlim_cur, 0u);
        EXPECT_EQ(core_limit_of(session.pid).rlim_max, allowed.rlim_max);
        give_up(session);
        EXPECT_EQ(core_limit_of(session.pid).rlim_cur, allowed.rlim_cur);
        EXPECT_EQ(core_limit_of(session.pid).rlim_max, allowed.rlim_max);
    }
    EXPECT_TRUE(leaves_with_status_0(session));
}

INSTANTIATE_TEST_SUITE_P(whatever_else_is_refused, root_prompt_limit,
                         testing::Values(limit_case{"nothing", nullptr},
                                         limit_case{"dumpability", refuse_dumpability}),
                         [](const auto& info) { return std::string(info.param.name); });

// A script's entries lie in the input buffer before its root prompt and after
// it, whatever the prompt does: its root prompts leave the core limit as the
// user set it, however many it asks for.
TEST(root_prompt, of_a_script_leaves_the_core_limit_as_it_is)
{
    child_process run = start_program({.input = stream_to::pipe, .output = stream_to::pipe});
    EXPECT_EQ(read_until(run, from::output, prompt), first_screen);
    if (!allow_cores(run.pid))
        GTEST_SKIP() << "core dumps are not allowed here at all";
    const rlimit allowed = core_limit_of(run.pid);

    ASSERT_TRUE(send(run, "root\n"));
    EXPECT_EQ(read_until(run, from::output, root_prompt), root_prompt);
    ASSERT_TRUE(eventually([&] { return is_asleep(run.pid); }));
    EXPECT_EQ(core_limit_of(run.pid).rlim_cur, allowed.rlim_cur);
    ASSERT_TRUE(send(run, "q\nquit\ny\n"));
    EXPECT_EQ(read_until(run, from::output, ""), parting + prompt + leave_question + farewell);
    int status = finish(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The owner of /proc/PID: the process's user while it is dumpable, root while
// it is not. Only root can start the program as another user to see it.
uid_t owner_of_proc_entry(pid_t pid)
{
    struct stat status {};
    stat(("/proc/" + std::to_string(pid) + "/status").c_str(), &status);
    return status.st_uid;
}

constexpr uid_t nobody = 65534;

void become_nobody()
{
    if (setgid(nobody) != 0 || setuid(nobody) != 0)
        _exit(126);
}

TEST(root_prompt, makes_the_program_not_dumpable_while_it_waits_at_a_terminal)
{
    if (geteuid() != 0) {
        // Another process of the same user may read a dumpable one's memory.
        child_process session = start_program(at_a_terminal);
        screen_until(session, on_screen(prompt));
        EXPECT_TRUE(can_read_memory(session.pid)) << "at the command prompt";
        ASSERT_TRUE(to_root_prompt(session));
        EXPECT_FALSE(can_read_memory(session.pid)) << "at the root prompt";
        give_up(session);
        EXPECT_TRUE(can_read_memory(session.pid)) << "once given up";
        EXPECT_TRUE(leaves_with_status_0(session));
        return;
    }
    if (access(POBBLEWICK_BINARY, X_OK) != 0 || !eventually([] { return true; }))
        GTEST_SKIP() << "the program cannot be run";
    child_process session =
        start_program({.terminal = terminal_use::controlling, .in_child = become_nobody});
    if (screen_until(session, on_screen(prompt)) != on_screen(first_screen))
        GTEST_SKIP() << "the program cannot be run as nobody from where it was built";
    EXPECT_EQ(owner_of_proc_entry(session.pid), nobody) << "at the command prompt";
    ASSERT_TRUE(to_root_prompt(session));
    EXPECT_EQ(owner_of_proc_entry(session.pid), 0u) << "at the root prompt";
    give_up(session);
    EXPECT_EQ(owner_of_proc_entry(session.pid), nobody) << "once given up";
    EXPECT_TRUE(leaves_with_status_0(session));
}

// Whether the kernel writes cores as files named core... in the working
// directory of the process that dumps.
bool cores_are_files_here()
{
    std::ifstream pattern_file("/proc/sys/kernel/core_pattern");
    std::string pattern;
    std::getline(pattern_file, pattern);
    return pattern.starts_with("core");
}

// A folder of its own for the program's working directory, where a core
// would be written; it goes when the case is over.
class core_folder {
public:
    core_folder()
    {
        char name[] = "/tmp/pobblewick-cores-XXXXXX";
        path_ = mkdtemp(name);
    }
    ~core_folder()
    {
        for (const std::string& file : files())
            unlink((path_ + "/" + file).c_str());
        rmdir(path_.c_str());
    }
    core_folder(const core_folder&) = delete;
    core_folder& operator=(const core_folder&) = delete;

    // Starts the program there at a terminal, in the sandbox given.
    child_process start(void (*sandbox)())
    {
        return start_program({.terminal = terminal_use::controlling,
                              .in_child = sandbox,
                              .working_directory = path_});
    }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        if (DIR* folder = opendir(path_.c_str())) {
            while (dirent* entry = readdir(folder))
                if (entry->d_name[0] != '.')
                    names.emplace_back(entry->d_name);
            closedir(folder);
        }
        return names;
    }

private:
    std::string path_;
};

struct refusal_case {
    const char* name;
    void (*in_child)();
    int ended_by; // the signal that ends the program at the root prompt
};

void PrintTo(const refusal_case& refusal, std::ostream* out)
{
    *out << refusal.name;
}

// Whatever the sandbox refuses, a quit at the root prompt leaves no core: where
// the program stays dumpable, it ends by SIGKILL instead.
const refusal_case refusal_cases[] = {
    {"the_core_limit",                 refuse_the_core_limit,                 SIGQUIT},
    {"dumpability",                    refuse_dumpability,                    SIGKILL},
    {"the_core_limit_and_dumpability", refuse_the_core_limit_and_dumpability, SIGKILL},
};

class sandbox_refusing : public testing::TestWithParam<refusal_case> {};

TEST_P(sandbox_refusing, leaves_no_core_of_a_quit_at_the_root_prompt)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer turns core dumps off and owns the signals that dump";
    if (!sandboxes_can_be_made())
        GTEST_SKIP() << "no seccomp filter can be installed here";
    if (!cores_are_files_here())
        GTEST_SKIP() << "cores are not written as files in the working directory here";

    // That a quit writes a core here at all, at the command prompt.
    {
        core_folder folder;
        child_process session = folder.start(GetParam().in_child);
        screen_until(session, on_screen(prompt));
        if (!allow_cores(session.pid))
            GTEST_SKIP() << "core dumps are not allowed here at all";
        kill(session.pid, SIGQUIT);
        int status = finish(session);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT);
        if (folder.files().empty())
            GTEST_SKIP() << "the program writes no core here even where it may";
    }

    core_folder folder;
    child_process session = folder.start(GetParam().in_child);
    screen_until(session, on_screen(prompt));
    ASSERT_TRUE(allow_cores(session.pid));
    ASSERT_TRUE(to_root_prompt(session));
    kill(session.pid, SIGQUIT);
    int status = finish(session);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().ended_by) << status;
    EXPECT_TRUE(folder.files().empty());
    EXPECT_TRUE(echo_is_on(session));
}

INSTANTIATE_TEST_SUITE_P(what_stops_cores, sandbox_refusing, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The same for every signal that would dump a core, however the system writes
// cores (a core pattern that pipes to a program is not bound by the limit):
// the way the program ends tells, with no core pattern changed.
struct dumping_signal_case {
    std::string name;
    refusal_case refusal;
    int number;
};

void PrintTo(const dumping_signal_case& signal, std::ostream* out)
{
    *out << signal.name;
}

std::vector<dumping_signal_case> dumping_signal_cases()
{
    const std::pair<const char*, int> signals[] = {
        {"sigquit", SIGQUIT},
        {"sigabrt", SIGABRT},
        {"sigsegv", SIGSEGV}
    };
    std::vector<dumping_signal_case> cases;
    for (const refusal_case& refusal : refusal_cases)
        for (auto [name, number] : signals)
            cases.push_back(
                {std::string(name) + "_in_a_sandbox_refusing_" + refusal.name, refusal, number});
    return cases;
}

class at_the_root_prompt : public testing::TestWithParam<dumping_signal_case> {};

TEST_P(at_the_root_prompt,
       a_signal_that_would_dump_ends_the_program_by_sigkill_where_it_stays_dumpable)
{
    const refusal_case& sandbox = GetParam().refusal;
    if (!sandboxes_can_be_made())
        GTEST_SKIP() << "no seccomp filter can be installed here";
    if (under_address_sanitizer &&
        (sandbox.in_child != refuse_dumpability || GetParam().number == SIGSEGV))
        GTEST_SKIP()
            << "AddressSanitizer sets the core limit itself at the start, and owns SIGSEGV";
    child_process session =
        start_program({.terminal = terminal_use::controlling, .in_child = sandbox.in_child});
    ASSERT_TRUE(to_root_prompt_from_the_start(session));
    type_keys(session, "wrong\r");
    ASSERT_EQ(screen_until(session, on_screen(root_prompt)), on_screen(refusal + root_prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));

    kill(session.pid, GetParam().number);
    int status = finish(session);
    const int expected = sandbox.ended_by == SIGKILL ? SIGKILL : GetParam().number;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == expected) << status;
    EXPECT_TRUE(echo_is_on(session));
}

INSTANTIATE_TEST_SUITE_P(every_sandbox, at_the_root_prompt,
                         testing::ValuesIn(dumping_signal_cases()),
                         [](const auto& info) { return info.param.name; });

} // namespace
