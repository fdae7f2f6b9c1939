#include "platform/calendar_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <optional>
#include <unistd.h>

namespace CalendarReader {

namespace {
constexpr int pollMs = 20;
// What may wait in the pipe for the helper at once.
constexpr qsizetype maxInFlight = 4 << 20;
// The most an answer may hold: a megabyte of calendar, as UTF-16 texts.
constexpr quint32 maxAnswer = 16u << 20;

QByteArray frame(const QByteArray &payload)
{
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    return QByteArray(length, 4) + payload;
}

std::shared_ptr<const CalendarDocument> nothing() { return std::make_shared<CalendarDocument>(); }

// The processor time the helper has used, in milliseconds, where the
// system tells (Linux); none elsewhere. A file's budget is counted in it, so
// that a busy machine, which slows the helper's clock but not its work, does
// not make ordinary files overrun.
std::optional<qint64> cpuMs(qint64 pid)
{
#ifdef __linux__
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = stat.read(4096);
    // The fields after the command's name, which ends with the last ')'.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return std::nullopt;
    static const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks <= 0)
        return std::nullopt;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000 / ticks;
#else
    Q_UNUSED(pid);
    return std::nullopt;
#endif
}

// What the helper has spent on the file it is on: processor time where the
// system tells, else time on the clock.
class Spent {
public:
    explicit Spent(qint64 pid) : m_pid(pid) { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu = cpuMs(m_pid);
    }
    qint64 ms() const
    {
        if (m_cpu)
            if (const std::optional<qint64> now = cpuMs(m_pid))
                return *now - *m_cpu;
        return m_wall.elapsed();
    }
    qint64 wallMs() const { return m_wall.elapsed(); }

private:
    qint64 m_pid;
    QElapsedTimer m_wall;
    std::optional<qint64> m_cpu;
};

void finish(QList<Result> &out, qsizetype from, Result::Outcome outcome)
{
    for (qsizetype i = from; i < out.size(); ++i)
        out[i].outcome = outcome;
}
} // namespace

QByteArray answer(const QByteArray &payload) { return frame(payload); }

QList<Result> readAll(const QList<QByteArray> &texts, Instant near, CalendarZones &zones, const std::atomic_bool &stop,
                      const Options &options, const Answered &onAnswer)
{
    QList<Result> out(texts.size());
    auto settle = [&](qsizetype index, Result result) {
        out[index] = std::move(result);
        if (onAnswer)
            onAnswer(index, out[index]);
    };
    const QString program = options.program.isEmpty() ? ConfinedProcess::locate(QString::fromLatin1(helperName))
                                                      : options.program;
    if (program.isEmpty())
        return out;

    qsizetype next = 0; // the first file not answered yet
    while (next < texts.size()) {
        if (stop) {
            finish(out, next, Result::Outcome::stopped);
            return out;
        }
        // Whatever way the helper ends, its group goes with this object.
        ConfinedProcess::Helper helper(program, {QString::number(near.seconds, 'g', 17)}, options.limits);
        if (!helper.start(5000))
            return out;
        QProcess &child = helper.process();
        qsizetype sent = next;
        qsizetype inFlight = 0;
        auto send = [&] {
            while (sent < texts.size() && (sent == next || inFlight + texts[sent].size() <= maxInFlight)) {
                child.write(frame(texts[sent]));
                inFlight += texts[sent].size();
                ++sent;
            }
            if (sent == texts.size())
                child.closeWriteChannel();
        };
        send();

        Spent head(helper.pid()); // since the file at `next` became the helper's
        QByteArray buffer;
        bool answered = false;
        bool restart = false;
        while (next < texts.size() && !restart) {
            if (stop) {
                helper.stop();
                finish(out, next, Result::Outcome::stopped);
                return out;
            }
            const bool running = child.state() != QProcess::NotRunning;
            if (running)
                child.waitForReadyRead(pollMs);
            buffer += child.readAllStandardOutput();
            // Every whole answer that has come.
            while (buffer.size() >= 4 && next < texts.size()) {
                const quint32 length = qFromBigEndian<quint32>(buffer.constData());
                if (length > maxAnswer) {
                    buffer.clear();
                    restart = true; // out of form: the file it was on is skipped
                    break;
                }
                if (buffer.size() < 4 + qsizetype(length))
                    break;
                const std::shared_ptr<const CalendarDocument> document =
                    CalendarFiles::decode(buffer.mid(4, length), zones);
                buffer.remove(0, 4 + length);
                settle(next, document ? Result{Result::Outcome::read, document} : Result{Result::Outcome::skipped, nothing()});
                inFlight -= texts[next].size();
                ++next;
                answered = true;
                head.restart();
                send();
            }
            if (next == texts.size() || restart)
                break;
            // Past its budget of work, or stalled ten times as long on the
            // clock (a helper that waits for nothing it will get).
            if (head.ms() >= options.budgetMs || head.wallMs() >= 10 * qint64(options.budgetMs)) {
                restart = true;
                break;
            }
            if (!running) {
                // Ended on the file at `next`: a crash or a limit is that
                // file's doing; a helper that cannot run at all ends with
                // an exit code before its first answer.
                if (child.exitStatus() != QProcess::CrashExit && !answered)
                    return out;
                restart = true;
            }
        }
        helper.stop();
        if (restart && next < texts.size()) {
            settle(next, Result{Result::Outcome::skipped, nothing()});
            ++next;
        }
    }
    return out;
}

} // namespace CalendarReader
