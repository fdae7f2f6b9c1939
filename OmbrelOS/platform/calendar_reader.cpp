#include "platform/calendar_reader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <algorithm>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <mutex>
#include <optional>
#include <thread>
#include <unistd.h>

namespace CalendarReader {

namespace {
constexpr int pollMs = 20;
// What may wait for the helper at once: what its pipe holds (it asks for
// a megabyte). More only waits in memory, and its answers with it.
constexpr qsizetype maxInFlight = 1 << 20;
// The most an answer may hold: its text four times over (its texts as
// UTF-16, with the values around them), and never less than 16 MiB.
quint32 maxAnswer(const QByteArray &text) { return quint32(std::max<qint64>(16 << 20, 4 * qint64(text.size()))); }
// How long a file may take on the clock before the helper's processor time
// is looked at: files answered sooner cost no look at all, and this much
// of the clock counts as spent in full when the time is first looked at.
constexpr int checkAfterMs = 50;

QByteArray frame(const QByteArray &payload)
{
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    return QByteArray(length, 4) + payload;
}

std::shared_ptr<CalendarDocument> nothing() { return std::make_shared<CalendarDocument>(); }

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
// system tells, else time on the clock. The processor time is read only
// once the file has taken `checkAfterMs` on the clock, the clock until then
// counted in full, so that thousands of files answered at once cost no
// reading of it each.
class Spent {
public:
    explicit Spent(qint64 pid) : m_pid(pid) { restart(); }
    void restart()
    {
        m_wall.start();
        m_cpu.reset();
        m_looked = false;
    }
    qint64 ms()
    {
        const qint64 wall = m_wall.elapsed();
        if (wall < checkAfterMs)
            return wall;
        if (!m_looked) {
            m_looked = true;
            m_cpu = cpuMs(m_pid);
            m_wallAtLook = wall;
        }
        if (m_cpu)
            if (const std::optional<qint64> now = cpuMs(m_pid))
                return m_wallAtLook + *now - *m_cpu;
        return wall;
    }
    qint64 wallMs() const { return m_wall.elapsed(); }

private:
    qint64 m_pid;
    QElapsedTimer m_wall;
    std::optional<qint64> m_cpu; // at the first look
    qint64 m_wallAtLook = 0;
    bool m_looked = false;
};

// The pieces are all cut on one thread, and glibc keeps what a thread frees
// for its own heap: the other helpers' runs, each on a thread and heap of
// its own, never reuse it, and a large file's pieces stayed resident beside
// the events read from them (4.7 times the file at the peak with four
// helpers, 3.2 once handed back). So a run hands freed memory back to the
// system as it lets go of the pieces answered, every few megabytes.
constexpr qsizetype returnAfter = qsizetype(4) << 20;

void returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// One piece of a file: its text, and the file it comes from.
struct Piece {
    qsizetype file;
    QByteArray text;
};

// The pieces `order` names read in that order by one helper after the
// other, each settled as soon as it is answered. A piece that ends a
// helper, or takes it past its budget, is skipped with the rest of its
// file's pieces in the order, and the next helper begins after them.
void readRun(std::vector<Piece> &pieces, const std::vector<qsizetype> &order, const QString &program, Instant near,
             CalendarZones &zones, const std::atomic_bool &stop, const Options &options,
             const std::function<void(qsizetype piece, Result)> &settle)
{
    // Positions in `order`, and the piece at each.
    const qsizetype from = 0, to = qsizetype(order.size());
    auto at = [&](qsizetype k) -> Piece & { return pieces[size_t(order[size_t(k)])]; };
    auto settleAt = [&](qsizetype k, Result result) { settle(order[size_t(k)], std::move(result)); };
    auto finish = [&](qsizetype first, Result::Outcome outcome) {
        for (qsizetype i = first; i < to; ++i)
            settleAt(i, Result{outcome, false, true, nullptr});
    };
    qsizetype next = from; // the first piece not answered yet
    qsizetype letGo = 0;   // of the pieces' text, since memory was last handed back
    while (next < to) {
        if (stop) {
            finish(next, Result::Outcome::stopped);
            return;
        }
        // Whatever way the helper ends, its group goes with this object.
        ConfinedProcess::Helper helper(program, {QString::number(near.seconds, 'g', 17)}, options.limits);
        if (!helper.start(5000)) {
            finish(next, Result::Outcome::unavailable);
            return;
        }
        QProcess &child = helper.process();
        qsizetype sent = next;
        qsizetype inFlight = 0;
        auto send = [&] {
            while (sent < to && (sent == next || inFlight + at(sent).text.size() <= maxInFlight)) {
                child.write(frame(at(sent).text));
                inFlight += at(sent).text.size();
                ++sent;
            }
            if (sent == to)
                child.closeWriteChannel();
        };
        send();

        Spent head(helper.pid()); // since the piece at `next` became the helper's
        QByteArray buffer;
        qsizetype taken = 0; // of `buffer`, what has been read as answers
        bool answered = false;
        bool restart = false;
        bool overTime = false;
        while (next < to && !restart) {
            if (stop) {
                helper.stop();
                finish(next, Result::Outcome::stopped);
                return;
            }
            const bool running = child.state() != QProcess::NotRunning;
            if (running)
                child.waitForReadyRead(pollMs);
            buffer.remove(0, std::exchange(taken, 0));
            buffer += child.readAllStandardOutput();
            // Every whole answer that has come.
            while (buffer.size() - taken >= 4 && next < to) {
                const quint32 length = qFromBigEndian<quint32>(buffer.constData() + taken);
                if (length > maxAnswer(at(next).text)) {
                    buffer.clear();
                    taken = 0;
                    restart = true; // out of form: the piece it was on is skipped
                    break;
                }
                if (buffer.size() - taken < 4 + qsizetype(length))
                    break;
                bool calendar = true;
                std::shared_ptr<CalendarDocument> document =
                    CalendarFiles::decode(QByteArray::fromRawData(buffer.constData() + taken + 4, length), zones, &calendar);
                taken += 4 + length;
                settleAt(next, document ? Result{Result::Outcome::read, false, calendar, std::move(document)}
                                      : Result{Result::Outcome::skipped, false, true, nothing()});
                inFlight -= at(next).text.size();
                letGo += at(next).text.size();
                at(next).text = QByteArray(); // answered: never sent again
                if (letGo >= returnAfter) {
                    returnFreedMemory();
                    letGo = 0;
                }
                ++next;
                answered = true;
                head.restart();
                send();
            }
            if (next == to || restart)
                break;
            // Past its budget of work, or stalled ten times as long on the
            // clock (a helper that waits for nothing it will get).
            if (head.ms() >= options.budgetMs || head.wallMs() >= 10 * qint64(options.budgetMs)) {
                restart = overTime = true;
                break;
            }
            if (!running) {
                // Ended on the piece at `next`: a crash or a limit is that
                // piece's doing; a helper that cannot run at all ends with
                // an exit code before its first answer.
                if (child.exitStatus() != QProcess::CrashExit && !answered) {
                    finish(next, Result::Outcome::unavailable);
                    return;
                }
                restart = true;
            }
        }
        helper.stop();
        if (restart && next < to) {
            const qsizetype file = at(next).file;
            for (; next < to && at(next).file == file; ++next)
                settleAt(next, Result{Result::Outcome::skipped, overTime, true, nothing()});
        }
    }
}

// What several pieces of one file give together: their events in order,
// or the first reason one of them was not read. The pieces read so far in
// order move into the file's events as they come, so that a large file's
// events are held once, not twice while its pieces are put together.
class Assembly {
public:
    explicit Assembly(qsizetype pieces) : m_parts(pieces), m_settledAt(pieces, false) {}
    // Keeps a piece's result; true once every piece has one.
    bool add(qsizetype index, Result result)
    {
        m_parts[index] = std::move(result);
        m_settledAt[index] = true;
        if (m_parts.size() > 1)
            for (; m_joined < m_parts.size() && m_settledAt[m_joined]; ++m_joined) {
                Result &r = m_parts[m_joined];
                if (r.outcome != Result::Outcome::read || !r.document)
                    break;
                join(r);
            }
        return ++m_settled == m_parts.size();
    }
    // The file's result, once.
    Result whole()
    {
        if (m_parts.size() == 1)
            return std::exchange(m_parts.first(), Result{});
        for (const Result &r : m_parts)
            if (r.outcome == Result::Outcome::skipped)
                return Result{Result::Outcome::skipped, r.overTime, true, nothing()};
        for (const Result &r : m_parts)
            if (r.outcome != Result::Outcome::read)
                return Result{r.outcome, false, true, nullptr};
        return Result{Result::Outcome::read, false, m_calendar, m_document ? std::move(m_document) : nothing()};
    }

private:
    void join(Result &r)
    {
        if (!m_document) {
            // Pieces are cut to about one size: room for as many events
            // in each as in the first, and a tenth more.
            m_document = std::make_shared<CalendarDocument>();
            m_document->events.reserve(r.document->events.size() * m_parts.size() * 11 / 10);
        }
        for (CalendarComponent &c : r.document->events)
            m_document->events.append(std::move(c));
        m_calendar = m_calendar && r.calendar;
        r.document.reset();
    }

    QList<Result> m_parts;
    QList<bool> m_settledAt;
    qsizetype m_settled = 0;
    qsizetype m_joined = 0; // the pieces before it are in m_document
    std::shared_ptr<CalendarDocument> m_document;
    bool m_calendar = true;
};
} // namespace

QByteArray answer(const QByteArray &payload) { return frame(payload); }

QList<Result> readAll(QList<QByteArray> texts, Instant near, CalendarZones &zones, const std::atomic_bool &stop,
                      const Options &options, const Answered &onAnswer)
{
    QList<Result> out(texts.size());
    const QString program = options.program.isEmpty() ? ConfinedProcess::locate(QString::fromLatin1(helperName))
                                                      : options.program;
    if (program.isEmpty() || texts.isEmpty())
        return out;

    // Large files in pieces, each file's pieces one after the other; a
    // text cut in pieces is let go of at once.
    std::vector<Piece> pieces;
    QList<qsizetype> firstPiece;
    QList<Assembly> assemblies;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        firstPiece.append(qsizetype(pieces.size()));
        QList<QByteArray> cut = CalendarFiles::pieces(texts[i], options.pieceBytes);
        texts[i] = QByteArray();
        assemblies.append(Assembly(cut.size()));
        for (QByteArray &p : cut)
            pieces.push_back(Piece{i, std::move(p)});
    }

    std::mutex mutex;
    auto settle = [&](qsizetype piece, Result result) {
        const qsizetype file = pieces[size_t(piece)].file;
        Result whole;
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (!assemblies[file].add(piece - firstPiece[file], std::move(result)))
                return;
            whole = assemblies[file].whole();
            out[file] = whole;
        }
        // Told only what was learnt of the file.
        if (onAnswer && (whole.outcome == Result::Outcome::read || whole.outcome == Result::Outcome::skipped))
            onAnswer(file, whole);
    };

    // The pieces shared out among the helpers, each piece to the one given
    // the fewest bytes so far: about the same work each, and a large
    // file's pieces taken in turns, so that they are answered nearly in
    // order and join the file's events as they come.
    const qsizetype runs = std::clamp<qsizetype>(options.readers, 1, qsizetype(pieces.size()));
    std::vector<std::vector<qsizetype>> orders(static_cast<size_t>(runs));
    std::vector<qint64> given(static_cast<size_t>(runs), 0);
    for (size_t i = 0; i < pieces.size(); ++i) {
        const size_t r = size_t(std::min_element(given.begin(), given.end()) - given.begin());
        orders[r].push_back(qsizetype(i));
        given[r] += pieces[i].text.size() + 1;
    }
    std::vector<std::thread> others;
    for (size_t r = 1; r < orders.size(); ++r)
        others.emplace_back([&, r] { readRun(pieces, orders[r], program, near, zones, stop, options, settle); });
    readRun(pieces, orders[0], program, near, zones, stop, options, settle);
    for (std::thread &t : others)
        t.join();
    return out;
}

} // namespace CalendarReader
