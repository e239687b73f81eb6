#include "sandbox.h"

#include <cerrno>
#include <cstddef>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "child_process.h"

namespace {

#if defined(__x86_64__)
constexpr unsigned this_architecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned this_architecture = AUDIT_ARCH_AARCH64;
#elif defined(__i386__)
constexpr unsigned this_architecture = AUDIT_ARCH_I386;
#else
constexpr unsigned this_architecture = 0; // not tried here
#endif

constexpr unsigned refused = SECCOMP_RET_ERRNO | EPERM;

// Refuses the call numbered nr.
void add_refusal(std::vector<sock_filter>& filter, unsigned nr)
{
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, nr, 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, refused));
}

bool refuse(bool core_limit, bool dumpability)
{
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, this_architecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    if (core_limit) {
        add_refusal(filter, SYS_prlimit64);
#if defined(SYS_setrlimit)
        add_refusal(filter, SYS_setrlimit);
#endif
    }
    if (dumpability) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_prctl, 0, 3));
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])));
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_DUMPABLE, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, refused));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace

void refuse_the_core_limit()
{
    if (!refuse(true, false))
        _exit(125);
}

void refuse_dumpability()
{
    if (!refuse(false, true))
        _exit(125);
}

void refuse_the_core_limit_and_dumpability()
{
    if (!refuse(true, true))
        _exit(125);
}

bool sandboxes_can_be_made()
{
    if (this_architecture == 0)
        return false;
    // A shell that does nothing, started with both refusals in place.
    process_ending run = run_to_end(
        {
            .command = {"/bin/sh", "-c", "exit 0"},
            .input = stream_to::closed,
            .output = stream_to::closed,
            .errors = stream_to::closed,
            .in_child = refuse_the_core_limit_and_dumpability
    },
        {});
    return run.exit_code == 0;
}
