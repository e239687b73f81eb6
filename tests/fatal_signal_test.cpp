// Every signal that ends the program, while it waits at the root password
// prompt with typing hidden: the program dies by that signal, and it has put
// the terminal back first, so that what the user types next shows again. The
// test is the parent, and puts nothing back itself.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "expected_texts.h"
#include "process_probe.h"
#include "program_under_test.h"
#include "sanitizers.h"
#include "terminal_session.h"

namespace {

const process_settings at_a_terminal = {.terminal = terminal_use::controlling};
using namespace expected;

struct fatal_signal {
    std::string name;
    int number;
    bool is_fault = false; // one AddressSanitizer answers itself
};

void PrintTo(const fatal_signal& signal, std::ostream* out)
{
    *out << signal.name;
}

std::vector<fatal_signal> every_fatal_signal()
{
    std::vector<fatal_signal> signals = {
        {"SIGHUP",  SIGHUP },
        {"SIGINT",  SIGINT },
        {"SIGQUIT", SIGQUIT},
        {"SIGILL",  SIGILL,  true},
        {"SIGTRAP",         SIGTRAP       },
        {"SIGABRT",         SIGABRT},
        {"SIGBUS",         SIGBUS,         true},
        {"SIGFPE",     SIGFPE,    true},
        {"SIGUSR1",SIGUSR1},
        {"SIGSEGV", SIGSEGV,   true},
        {"SIGUSR2", SIGUSR2},
        {"SIGPIPE",         SIGPIPE       },
        {"SIGALRM",         SIGALRM       },
        {"SIGTERM",         SIGTERM},
        {"SIGXCPU",         SIGXCPU},
        {"SIGXFSZ",         SIGXFSZ       },
        {"SIGVTALRM",         SIGVTALRM       },
        {"SIGPROF",         SIGPROF},
        {"SIGIO",         SIGIO},
        {"SIGPWR",         SIGPWR           },
        {"SIGSYS",         SIGSYS        },
    };
    // Not every processor's Linux has these two: mips has SIGEMT, no SIGSTKFLT.
#ifdef SIGSTKFLT
    signals.push_back({"SIGSTKFLT", SIGSTKFLT});
#endif
#ifdef SIGEMT
    signals.push_back({"SIGEMT", SIGEMT});
#endif
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        signals.push_back({"SIGRTMIN_plus_" + std::to_string(sig - SIGRTMIN), sig});
    return signals;
}

#ifdef POBBLEWICK_UNDER_EMULATOR
// Whether qemu-user carries the signal at all. It maps each of the program's
// signals onto one of the host's, and has fewer real-time ones to spare than
// some processors number (those it cannot map it drops). A real-time signal
// is tried on this process, which runs under the same emulator: blocked,
// sent, and taken back. (The others all have a host signal, and the fault
// signals end a process under qemu even when blocked, as the kernel's do.)
bool emulator_carries(int sig)
{
    if (sig < SIGRTMIN)
        return true;
    sigset_t just_it, before, pending;
    sigemptyset(&just_it);
    sigaddset(&just_it, sig);
    sigprocmask(SIG_BLOCK, &just_it, &before);
    kill(getpid(), sig);
    sigpending(&pending);
    bool carried = sigismember(&pending, sig) == 1;
    if (carried) {
        timespec now{};
        sigtimedwait(&just_it, nullptr, &now);
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return carried;
}
#endif

// The terminal is the user's again: what is typed now shows.
void expect_typing_shows(child_process& session)
{
    type_keys(session, "visible\r");
    EXPECT_TRUE(screen_until(session, "visible\r\n").ends_with("visible\r\n"));
}

class at_the_root_prompt : public testing::TestWithParam<fatal_signal> {};

TEST_P(at_the_root_prompt, the_program_dies_by_the_signal_with_the_terminal_put_back)
{
    if (GetParam().is_fault && under_address_sanitizer)
        GTEST_SKIP() << "AddressSanitizer owns " << GetParam().name
                     << ": it answers it with its own report and exit status";
#ifdef POBBLEWICK_UNDER_EMULATOR
    if (!emulator_carries(GetParam().number))
        GTEST_SKIP() << "qemu-user has no host signal left to carry " << GetParam().name
                     << " (number " << GetParam().number << " here), so nobody can send it";
#endif
    child_process session = start_program(at_a_terminal);
    const termios before = settings_of(session);
    ASSERT_TRUE(to_root_prompt_from_the_start(session));

    kill(session.pid, GetParam().number);
    int status = finish(session);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), GetParam().number);
    EXPECT_TRUE(same_settings(settings_of(session), before));
    expect_typing_shows(session);
}

INSTANTIATE_TEST_SUITE_P(every_signal_that_ends_the_program, at_the_root_prompt,
                         testing::ValuesIn(every_fatal_signal()),
                         [](const auto& info) { return info.param.name; });

std::string contents_of(std::FILE* file)
{
    std::string contents;
    char buffer[4096];
    ssize_t got;
    while ((got = pread(fileno(file), buffer, sizeof buffer, static_cast<off_t>(contents.size()))) >
           0)
        contents.append(buffer, static_cast<std::size_t>(got));
    return contents;
}

// Nobody has to send it: `ulimit -f`, the output to a file, a few entries.
TEST(at_the_root_prompt_with_output_to_a_file,
     going_past_the_file_size_limit_ends_the_program_by_sigxfsz_with_the_terminal_put_back)
{
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    child_process session = start_program({.terminal = terminal_use::controlling,
                                           .output = stream_to::file,
                                           .output_file = fileno(file)});
    ASSERT_TRUE(eventually([&] { return contents_of(file).ends_with(prompt); }));
    const termios before = settings_of(session);
    ASSERT_TRUE(to_root_prompt(session, [&] { return contents_of(file).ends_with(root_prompt); }));

    // Room for one more refusal and prompt, not for two.
    rlim_t room = contents_of(file).size() + refusal.size() + root_prompt.size() + 10;
    rlimit limit{room, room};
    ASSERT_EQ(prlimit(session.pid, RLIMIT_FSIZE, &limit, nullptr), 0);
    type_keys(session, "one two\r");
    int status = finish(session);
    EXPECT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(contents_of(file).size(), room);
    EXPECT_TRUE(same_settings(settings_of(session), before));
    expect_typing_shows(session);
    std::fclose(file);
}

} // namespace
