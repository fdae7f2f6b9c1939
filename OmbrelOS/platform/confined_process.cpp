#include "platform/confined_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

// OMBREL_HELPER_FROM_PROGRAM: the helpers' install folder relative to the
// program's, from the build's install layout.

namespace ConfinedProcess {

namespace {
constexpr int pollMs = 50;

// Lowers a limit of this process; never raises it past its hard limit.
// Between fork and exec: only async-signal-safe calls.
bool lower(int resource, rlim_t soft, rlim_t hard)
{
    rlimit now{};
    if (getrlimit(resource, &now) != 0)
        return false;
    if (now.rlim_max != RLIM_INFINITY) {
        soft = std::min(soft, now.rlim_max);
        hard = std::min(hard, now.rlim_max);
    }
    const rlimit wanted{soft, hard};
    return setrlimit(resource, &wanted) == 0;
}

// Every descriptor but the three pipes closes when the helper starts.
// QProcess's own pipe that reports a failed start already does.
void closeOnExecFrom(int first)
{
#if defined(__linux__) && defined(CLOSE_RANGE_CLOEXEC)
    if (close_range(unsigned(first), ~0U, CLOSE_RANGE_CLOEXEC) == 0)
        return;
#endif
    rlimit files{};
    const int last = getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY && files.rlim_cur < (1u << 20)
                         ? int(files.rlim_cur)
                         : (1 << 20);
    for (int fd = first; fd < last; ++fd) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0 && !(flags & FD_CLOEXEC))
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

// Runs in the child between fork and exec. Whatever cannot be set up stops
// the helper before it reads anything: it never runs unconfined.
void confine(pid_t parent, int cpuSeconds, qint64 memoryBytes)
{
    // A session and process group of its own, whose id is the helper's: one
    // kill reaches everything it starts (unless that leaves the group).
    if (setsid() < 0)
        _exit(127);
#ifdef __linux__
    // Killed by the kernel when the thread that started it ends, the program
    // dying included. The parent may have died already, before the request.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent)
        _exit(127);
#endif
    const rlim_t cpu = rlim_t(std::max(1, cpuSeconds));
    const rlim_t memory = rlim_t(std::max<qint64>(1, memoryBytes));
    // Past the soft processor limit comes SIGXCPU, a second later SIGKILL.
    // No core file: it would hold the document's text.
    if (!lower(RLIMIT_CPU, cpu, cpu + 1) || !lower(RLIMIT_AS, memory, memory) || !lower(RLIMIT_CORE, 0, 0))
        _exit(127);
    closeOnExecFrom(STDERR_FILENO + 1);
}

// The groups of the helpers running now, in slots that need no lock, so
// that the program's exit can kill them whatever its other threads hold.
constexpr int maxRunning = 64;
std::atomic<pid_t> running[maxRunning];
// Helpers being started, whose group is not known yet; none is started
// once the exit has begun.
std::atomic_int starting = 0;
std::atomic_bool exiting = false;

void killRunning()
{
    exiting = true;
    // A helper starting now may already run what it was given: its start
    // is waited for (a moment at most) so that its group is known too.
    for (int i = 0; i < 200 && starting > 0; ++i)
        ::usleep(10'000);
    for (std::atomic<pid_t> &slot : running)
        if (const pid_t group = slot.load(); group > 0)
            ::kill(-group, SIGKILL);
}

// Counts a start under way for the length of its life; false once the
// program has begun to exit, or when its exit could not be watched.
class Starting {
public:
    Starting() { ++starting; }
    ~Starting() { --starting; }
    Starting(const Starting &) = delete;
    Starting &operator=(const Starting &) = delete;
    bool allowed() const
    {
        static const bool watched = std::atexit(killRunning) == 0;
        return watched && !exiting;
    }
};

// False when every slot is taken: the helper is not kept running.
bool remember(pid_t group)
{
    for (std::atomic<pid_t> &slot : running) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, group))
            return true;
    }
    return false;
}

void forget(pid_t group)
{
    for (std::atomic<pid_t> &slot : running) {
        pid_t held = group;
        if (slot.compare_exchange_strong(held, 0))
            return;
    }
}
} // namespace

Helper::Helper(const QString &program, const QStringList &arguments, const Limits &limits)
{
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(QProcessEnvironment()); // nothing of ours
    m_process.setStandardErrorFile(QProcess::nullDevice()); // the program writes no log
    const pid_t parent = ::getpid();
    const int cpuSeconds = limits.cpuSeconds;
    const qint64 memoryBytes = limits.memoryBytes;
    m_process.setChildProcessModifier([parent, cpuSeconds, memoryBytes] { confine(parent, cpuSeconds, memoryBytes); });
}

Helper::~Helper() { stop(); }

bool Helper::start(int ms)
{
    const Starting start;
    if (!start.allowed())
        return false;
    m_process.start(QIODevice::ReadWrite);
    if (!m_process.waitForStarted(std::max(1, ms))) {
        stop();
        return false;
    }
    // Started means past exec, so past setsid; not reaped yet, so its id
    // is still its own. A group it does not lead would make the group kill
    // miss what it starts, or reach others.
    const pid_t pid = pid_t(m_process.processId());
    if (pid <= 0 || ::getpgid(pid) != pid || ::getsid(pid) != pid || !remember(pid)) {
        stop();
        return false;
    }
    m_group = pid;
    return true;
}

// The helper first among its group; then the helper is reaped. Also after
// it has ended by itself: what it left running in its group goes too. The
// group's id cannot go to another process while anything of the group is
// alive.
void Helper::stop()
{
    if (m_group > 0) {
        ::kill(-pid_t(m_group), SIGKILL);
        forget(pid_t(m_group));
        m_group = 0;
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(-1);
    }
}

QString locate(const QString &name, const QString &programDir)
{
    const QString installed = programDir + QLatin1Char('/') + QStringLiteral(OMBREL_HELPER_FROM_PROGRAM);
    for (const QString &folder : {programDir, installed}) {
        const QFileInfo helper(QDir(folder).filePath(name));
        if (helper.isFile() && helper.isExecutable())
            return QDir::cleanPath(helper.absoluteFilePath());
    }
    return QString();
}

QString locate(const QString &name) { return locate(name, QCoreApplication::applicationDirPath()); }

Outcome run(const QString &program, const QStringList &arguments, const QByteArray &input, const Limits &limits,
            const std::function<bool(const QByteArray &)> &take, const std::function<bool()> &keepGoing)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = qint64(std::max(0, limits.seconds)) * 1000;

    Helper helper(program, arguments, limits);
    QProcess &child = helper.process();
    const auto end = [&](Outcome::End why) {
        helper.stop();
        return Outcome{why, -1};
    };
    if (!helper.start(int(std::max<qint64>(1, deadline - clock.elapsed()))))
        return end(Outcome::End::failed);
    child.write(input);
    child.closeWriteChannel();

    for (;;) {
        if (keepGoing && !keepGoing())
            return end(Outcome::End::cancelled);
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0)
            return end(Outcome::End::timedOut);
        const bool running = child.state() != QProcess::NotRunning;
        if (running)
            child.waitForReadyRead(int(std::min<qint64>(left, pollMs)));
        if (!take(child.readAllStandardOutput()))
            return end(Outcome::End::refused);
        if (!running)
            break;
    }
    Outcome out = end(child.exitStatus() == QProcess::NormalExit ? Outcome::End::exited : Outcome::End::failed);
    if (out.end == Outcome::End::exited)
        out.exitCode = child.exitCode();
    return out;
}

} // namespace ConfinedProcess
