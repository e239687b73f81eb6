// While the root password prompt waits at a terminal, nothing can write an
// image of the program's memory, where an entry could be: the core limit is
// 0, the program is not dumpable (so a core pattern that pipes to a program
// writes nothing either, and no other process of the user can read it), and
// where neither can be changed, a signal that would write an image ends it
// without one. Everything is as it was once the prompt is given up.

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <string>

#include <dirent.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "sanitizers.h"
#include "terminal_session.h"

namespace {

const char* const program[] = {"pobblewick", nullptr};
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

void give_up(terminal_session& session)
{
    type_keys(session, "q\r");
    EXPECT_EQ(screen_until(session, on_screen(parting + prompt)), on_screen(parting + prompt));
    ASSERT_TRUE(eventually([&] { return is_asleep(session.program); }));
}

TEST(root_prompt, allows_no_core_dump_while_it_is_up_and_puts_the_limit_back_each_time)
{
    terminal_session session = start_on_terminal(POBBLEWICK_BINARY, program);
    screen_until(session, on_screen(prompt));
    if (!allow_cores(session.child))
        GTEST_SKIP() << "core dumps are not allowed here at all";
    const rlimit allowed = core_limit_of(session.child);

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(testing::Message() << "root prompt number " << round);
        ASSERT_TRUE(to_root_prompt(session));
        EXPECT_EQ(core_limit_of(session.child).rlim_cur, 0u);
        EXPECT_EQ(core_limit_of(session.child).rlim_max, allowed.rlim_max);
        give_up(session);
        EXPECT_EQ(core_limit_of(session.child).rlim_cur, allowed.rlim_cur);
        EXPECT_EQ(core_limit_of(session.child).rlim_max, allowed.rlim_max);
    }
    EXPECT_TRUE(leaves_with_status_0(session));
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
        terminal_session session = start_on_terminal(POBBLEWICK_BINARY, program);
        screen_until(session, on_screen(prompt));
        EXPECT_TRUE(can_read_memory(session.child)) << "at the command prompt";
        ASSERT_TRUE(to_root_prompt(session));
        EXPECT_FALSE(can_read_memory(session.child)) << "at the root prompt";
        give_up(session);
        EXPECT_TRUE(can_read_memory(session.child)) << "once given up";
        EXPECT_TRUE(leaves_with_status_0(session));
        return;
    }
    if (access(POBBLEWICK_BINARY, X_OK) != 0 || !eventually([] { return true; }))
        GTEST_SKIP() << "the program cannot be run";
    terminal_session session =
        start_on_terminal(POBBLEWICK_BINARY, program, {.in_child = become_nobody});
    if (screen_until(session, on_screen(prompt)) != on_screen(first_screen))
        GTEST_SKIP() << "the program cannot be run as nobody from where it was built";
    EXPECT_EQ(owner_of_proc_entry(session.child), nobody) << "at the command prompt";
    ASSERT_TRUE(to_root_prompt(session));
    EXPECT_EQ(owner_of_proc_entry(session.child), 0u) << "at the root prompt";
    give_up(session);
    EXPECT_EQ(owner_of_proc_entry(session.child), nobody) << "once given up";
    EXPECT_TRUE(leaves_with_status_0(session));
}

// What a sandbox may refuse the program, with EPERM, by a seccomp filter.
#if defined(__x86_64__)
constexpr unsigned this_architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned this_architecture = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr unsigned this_architecture = AUDIT_ARCH_I386;
#else
constexpr unsigned this_architecture = 0; // not tried here
#endif

// Changing the core limit, and also dumpability when refuse_dumpable.
bool refuse(bool refuse_dumpable)
{
    constexpr unsigned refused = SECCOMP_RET_ERRNO | EPERM;
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prlimit64, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
#if defined(SYS_setrlimit)
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_setrlimit, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
#endif
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refuse_dumpable ? SYS_prctl : ~0u, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_DUMPABLE, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, refused),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

void refuse_the_core_limit()
{
    if (!refuse(false))
        _exit(125);
}

void refuse_the_core_limit_and_dumpability()
{
    if (!refuse(true))
        _exit(125);
}

bool filters_can_be_installed()
{
    if (this_architecture == 0)
        return false;
    pid_t child = fork();
    if (child == 0)
        _exit(refuse(true) ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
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
        if (!getcwd(previous_, sizeof previous_))
            std::abort();
    }
    ~core_folder()
    {
        for (const std::string& file : files())
            unlink((path_ + "/" + file).c_str());
        rmdir(path_.c_str());
    }
    core_folder(const core_folder&) = delete;
    core_folder& operator=(const core_folder&) = delete;

    // Starts the program there, as told.
    terminal_session start(terminal_start how)
    {
        [[maybe_unused]] int entered = chdir(path_.c_str());
        terminal_session session = start_on_terminal(POBBLEWICK_BINARY, program, how);
        [[maybe_unused]] int left = chdir(previous_);
        return session;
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
    char previous_[4096] = {};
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

class sandbox_refusing : public testing::TestWithParam<refusal_case> {};

TEST_P(sandbox_refusing, leaves_no_core_of_a_quit_at_the_root_prompt)
{
    if (under_address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer turns core dumps off and owns the signals that dump";
    if (!filters_can_be_installed())
        GTEST_SKIP() << "no seccomp filter can be installed here";
    if (!cores_are_files_here())
        GTEST_SKIP() << "cores are not written as files in the working directory here";

    // That a quit writes a core here at all, at the command prompt.
    {
        core_folder folder;
        terminal_session session = folder.start({.in_child = GetParam().in_child});
        screen_until(session, on_screen(prompt));
        if (!allow_cores(session.child))
            GTEST_SKIP() << "core dumps are not allowed here at all";
        kill(session.child, SIGQUIT);
        int status = wait_for_exit(session);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGQUIT);
        if (folder.files().empty())
            GTEST_SKIP() << "the program writes no core here even where it may";
    }

    core_folder folder;
    terminal_session session = folder.start({.in_child = GetParam().in_child});
    screen_until(session, on_screen(prompt));
    ASSERT_TRUE(allow_cores(session.child));
    ASSERT_TRUE(to_root_prompt(session));
    kill(session.child, SIGQUIT);
    int status = wait_for_exit(session);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == GetParam().ended_by) << status;
    EXPECT_TRUE(folder.files().empty());
    EXPECT_TRUE(echo_is_on(session));
}

INSTANTIATE_TEST_SUITE_P(
    what_stops_cores, sandbox_refusing,
    testing::Values(refusal_case{"the_core_limit", refuse_the_core_limit, SIGQUIT},
                    refusal_case{"the_core_limit_and_dumpability",
                                 refuse_the_core_limit_and_dumpability, SIGKILL}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
