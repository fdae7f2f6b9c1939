#include "platform/system_call_filter.h"

#include <cerrno>
#include <initializer_list>
#include <fcntl.h>
#include <sched.h>
#include <seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace SystemCallFilter {

namespace {
class Filter {
public:
    Filter() : m_ctx(seccomp_init(SCMP_ACT_KILL_PROCESS)) {}
    ~Filter()
    {
        if (m_ctx)
            seccomp_release(m_ctx);
    }
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    bool ready() const { return m_ctx != nullptr; }
    // A rule that cannot be added leaves the call forbidden: the filter
    // only grows stricter, never looser (a call this machine lacks, such as
    // open on some, is simply not there to allow).
    template <class... Conditions>
    void allow(int call, Conditions... when)
    {
        seccomp_rule_add(m_ctx, SCMP_ACT_ALLOW, call, sizeof...(when), when...);
    }
    // Refused with an error the C library takes as "not there", so that it
    // uses an older call whose arguments the filter can read.
    void absent(int call) { seccomp_rule_add(m_ctx, SCMP_ACT_ERRNO(ENOSYS), call, 0); }
    bool load()
    {
        // A call made through another architecture's numbers kills too.
        return seccomp_attr_set(m_ctx, SCMP_FLTATR_ACT_BADARCH, SCMP_ACT_KILL_PROCESS) == 0 &&
               seccomp_attr_set(m_ctx, SCMP_FLTATR_CTL_NNP, 1) == 0 && seccomp_load(m_ctx) == 0;
    }

private:
    scmp_filter_ctx m_ctx;
};

// Any of these flags lets an open change a file or make one (O_TMPFILE
// without the O_DIRECTORY it carries, which reading a folder needs).
constexpr unsigned writing = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND | (O_TMPFILE & ~O_DIRECTORY);
} // namespace

bool install()
{
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    Filter filter;
    if (!filter.ready())
        return false;

    // Files: opened for reading only (zone data, Poppler's tables), read,
    // looked at, closed; nothing made, changed, renamed or removed.
    filter.allow(SCMP_SYS(openat), SCMP_A2_32(SCMP_CMP_MASKED_EQ, writing, 0));
    filter.allow(SCMP_SYS(open), SCMP_A1_32(SCMP_CMP_MASKED_EQ, writing, 0));
    filter.absent(SCMP_SYS(openat2)); // its flags are out of the filter's sight
    for (int call : {SCMP_SYS(read), SCMP_SYS(readv), SCMP_SYS(pread64), SCMP_SYS(preadv), SCMP_SYS(lseek),
                     SCMP_SYS(close), SCMP_SYS(fstat), SCMP_SYS(stat), SCMP_SYS(lstat), SCMP_SYS(newfstatat),
                     SCMP_SYS(statx), SCMP_SYS(statfs), SCMP_SYS(fstatfs), SCMP_SYS(access), SCMP_SYS(faccessat),
                     SCMP_SYS(faccessat2), SCMP_SYS(readlink), SCMP_SYS(readlinkat), SCMP_SYS(getdents64),
                     SCMP_SYS(getcwd), SCMP_SYS(fcntl), SCMP_SYS(dup), SCMP_SYS(dup2), SCMP_SYS(dup3),
                     SCMP_SYS(poll), SCMP_SYS(ppoll)})
        filter.allow(call);
    // Writes go to the descriptors it has (its standard output, a null
    // standard error): it can open no other.
    for (int call : {SCMP_SYS(write), SCMP_SYS(writev)})
        filter.allow(call);
    // Whether a descriptor is a terminal, and how much a pipe holds.
    filter.allow(SCMP_SYS(ioctl), SCMP_A1_32(SCMP_CMP_EQ, TCGETS, 0));
    filter.allow(SCMP_SYS(ioctl), SCMP_A1_32(SCMP_CMP_EQ, FIONREAD, 0));

    // Memory, time, randomness.
    for (int call : {SCMP_SYS(brk), SCMP_SYS(mmap), SCMP_SYS(munmap), SCMP_SYS(mremap), SCMP_SYS(mprotect),
                     SCMP_SYS(madvise), SCMP_SYS(clock_gettime), SCMP_SYS(clock_getres), SCMP_SYS(gettimeofday),
                     SCMP_SYS(time), SCMP_SYS(nanosleep), SCMP_SYS(clock_nanosleep), SCMP_SYS(getrandom)})
        filter.allow(call);

    // Threads, which a library may start, but no other process: a clone
    // without CLONE_THREAD (fork, vfork, posix_spawn) kills. clone3 keeps its
    // flags where the filter cannot read them, so the C library is told it
    // is not there and uses clone.
    filter.allow(SCMP_SYS(clone), SCMP_A0_64(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    filter.absent(SCMP_SYS(clone3));
    for (int call : {SCMP_SYS(futex), SCMP_SYS(set_robust_list), SCMP_SYS(get_robust_list), SCMP_SYS(rseq),
                     SCMP_SYS(set_tid_address), SCMP_SYS(sched_yield), SCMP_SYS(sched_getaffinity), SCMP_SYS(exit),
                     SCMP_SYS(exit_group), SCMP_SYS(restart_syscall)})
        filter.allow(call);

    // Signals, and abort: to itself only.
    for (int call : {SCMP_SYS(rt_sigaction), SCMP_SYS(rt_sigprocmask), SCMP_SYS(rt_sigreturn), SCMP_SYS(sigaltstack)})
        filter.allow(call);
    const pid_t self = getpid();
    filter.allow(SCMP_SYS(kill), SCMP_A0_32(SCMP_CMP_EQ, unsigned(self), 0));
    filter.allow(SCMP_SYS(tgkill), SCMP_A0_32(SCMP_CMP_EQ, unsigned(self), 0));

    // What it may know of itself and the machine; its limits it may read,
    // never change.
    for (int call : {SCMP_SYS(getpid), SCMP_SYS(gettid), SCMP_SYS(getppid), SCMP_SYS(getuid), SCMP_SYS(geteuid),
                     SCMP_SYS(getgid), SCMP_SYS(getegid), SCMP_SYS(getresuid), SCMP_SYS(getresgid),
                     SCMP_SYS(getgroups), SCMP_SYS(uname), SCMP_SYS(sysinfo), SCMP_SYS(getrusage), SCMP_SYS(times),
                     SCMP_SYS(getrlimit)})
        filter.allow(call);
    filter.allow(SCMP_SYS(prlimit64), SCMP_A2_64(SCMP_CMP_EQ, 0, 0));
    filter.allow(SCMP_SYS(prctl), SCMP_A0_32(SCMP_CMP_EQ, unsigned(PR_CAPBSET_READ), 0));

    return filter.load();
}

} // namespace SystemCallFilter
