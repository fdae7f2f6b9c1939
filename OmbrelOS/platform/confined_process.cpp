#include "platform/confined_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// OMBREL_HELPER_FROM_PROGRAM: the helpers' install folder relative to the
// program's, from the build's install layout.

namespace ConfinedProcess {

namespace {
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

// Runs in the child between fork and exec.
void confine(int cpuSeconds, qint64 memoryBytes)
{
    const rlim_t cpu = rlim_t(std::max(1, cpuSeconds));
    const rlim_t memory = rlim_t(std::max<qint64>(1, memoryBytes));
    // No core file: it would hold the document's text.
    if (!lower(RLIMIT_CPU, cpu, cpu + 1) || !lower(RLIMIT_AS, memory, memory) || !lower(RLIMIT_CORE, 0, 0))
        _exit(127);
    closeOnExecFrom(STDERR_FILENO + 1);
}
} // namespace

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

void prepare(QProcess &child, const QString &program, const QStringList &arguments, const Limits &limits)
{
    child.setProgram(program);
    child.setArguments(arguments);
    child.setProcessEnvironment(QProcessEnvironment()); // nothing of ours
    child.setStandardErrorFile(QProcess::nullDevice()); // the program writes no log
    const int cpuSeconds = limits.cpuSeconds;
    const qint64 memoryBytes = limits.memoryBytes;
    child.setChildProcessModifier([cpuSeconds, memoryBytes] { confine(cpuSeconds, memoryBytes); });
}

void stop(QProcess &child)
{
    child.kill();
    child.waitForFinished(-1);
}

} // namespace ConfinedProcess
