#include "platform/pdf_helper.h"

#include "platform/pdf_answer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

// OMBREL_HELPER_FROM_PROGRAM: the helper's install folder relative to the
// program's, from the build's install layout.

namespace PdfText {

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

// Runs in the child between fork and exec. A limit that cannot be set
// stops the helper before it reads anything: it never runs unbounded.
void confine(int cpuSeconds, qint64 memoryBytes)
{
    const rlim_t cpu = rlim_t(std::max(1, cpuSeconds));
    const rlim_t memory = rlim_t(std::max<qint64>(1, memoryBytes));
    // Past the soft processor limit comes SIGXCPU, a second later SIGKILL.
    // No core file: it would hold the document's text.
    if (!lower(RLIMIT_CPU, cpu, cpu + 1) || !lower(RLIMIT_AS, memory, memory) || !lower(RLIMIT_CORE, 0, 0))
        _exit(127);
    closeOnExecFrom(STDERR_FILENO + 1);
}

void stop(QProcess &child)
{
    child.kill();
    child.waitForFinished(-1);
}
} // namespace

QString helperFor(const QString &programDir)
{
    const QString name = QString::fromLatin1(helperName);
    const QString installed = programDir + QLatin1Char('/') + QStringLiteral(OMBREL_HELPER_FROM_PROGRAM);
    for (const QString &folder : {programDir, installed}) {
        const QFileInfo helper(QDir(folder).filePath(name));
        if (helper.isFile() && helper.isExecutable())
            return QDir::cleanPath(helper.absoluteFilePath());
    }
    return QString();
}

Reading readApart(const QByteArray &bytes, int maxPages, const Progress &progress, const Limits &limits)
{
    Reading out;
    const QString program = limits.program.isEmpty() ? helperFor(QCoreApplication::applicationDirPath()) : limits.program;
    if (program.isEmpty()) {
        out.failed = true;
        return out;
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 deadline = qint64(std::max(0, limits.seconds)) * 1000;

    QProcess child;
    child.setProgram(program);
    child.setArguments({QString::number(std::max(0, maxPages))});
    child.setProcessEnvironment(QProcessEnvironment()); // nothing of ours
    child.setStandardErrorFile(QProcess::nullDevice()); // the program writes no log
    const int cpuSeconds = limits.cpuSeconds;
    const qint64 memoryBytes = limits.memoryBytes;
    child.setChildProcessModifier([cpuSeconds, memoryBytes] { confine(cpuSeconds, memoryBytes); });
    child.start(QIODevice::ReadWrite);
    if (!child.waitForStarted(int(std::max<qint64>(1, deadline - clock.elapsed())))) {
        stop(child);
        out.failed = true;
        return out;
    }
    child.write(bytes);
    child.closeWriteChannel();

    Answer::Reader answer(maxPages);
    for (;;) {
        if (progress && !progress(answer.done(), answer.total())) {
            stop(child);
            out.cancelled = true;
            return out;
        }
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            stop(child);
            out.failed = true;
            return out;
        }
        const bool running = child.state() != QProcess::NotRunning;
        if (running)
            child.waitForReadyRead(int(std::min<qint64>(left, pollMs)));
        if (!answer.feed(child.readAllStandardOutput())) {
            stop(child);
            out.failed = true;
            return out;
        }
        if (!running)
            break;
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !answer.complete()) {
        out.failed = true;
        return out;
    }
    if (progress)
        progress(answer.total(), answer.total());
    return answer.reading();
}

} // namespace PdfText
