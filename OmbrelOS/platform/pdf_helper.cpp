#include "platform/pdf_helper.h"

#include "platform/confined_process.h"
#include "platform/pdf_answer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace PdfText {

namespace {
constexpr int pollMs = 50;
} // namespace

QString helperFor(const QString &programDir) { return ConfinedProcess::locate(QString::fromLatin1(helperName), programDir); }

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
    ConfinedProcess::prepare(child, program, {QString::number(std::max(0, maxPages))},
                             ConfinedProcess::Limits{limits.cpuSeconds, limits.memoryBytes});
    child.start(QIODevice::ReadWrite);
    if (!child.waitForStarted(int(std::max<qint64>(1, deadline - clock.elapsed())))) {
        ConfinedProcess::stop(child);
        out.failed = true;
        return out;
    }
    child.write(bytes);
    child.closeWriteChannel();

    Answer::Reader answer(maxPages);
    for (;;) {
        if (progress && !progress(answer.done(), answer.total())) {
            ConfinedProcess::stop(child);
            out.cancelled = true;
            return out;
        }
        const qint64 left = deadline - clock.elapsed();
        if (left <= 0) {
            ConfinedProcess::stop(child);
            out.failed = true;
            return out;
        }
        const bool running = child.state() != QProcess::NotRunning;
        if (running)
            child.waitForReadyRead(int(std::min<qint64>(left, pollMs)));
        if (!answer.feed(child.readAllStandardOutput())) {
            ConfinedProcess::stop(child);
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
