#pragma once
// Tests of what Orca, the screen reader Debian ships, says of the program.
// The test runs itself again in a child on an Xvfb display of its own with a
// private session bus and the accessibility bus (assistive.h); the child
// starts openbox, then Orca with settings of its own in a temporary folder
// and, in place of speech-dispatcher, a speech server that writes down what
// Orca would have spoken (support/orca/heard_speech.py). The test then
// presses keys as a user does, through the X server (xdotool, XTest), and
// reads what Orca said after each. Waits poll what Orca has said, for as
// long as a slow machine may need, rather than sleeping.
#include "assistive.h"
#include "need.h"
#include "tests_dir.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>

namespace orca {

// Debian's interpreter, which has Orca's modules (a python3 earlier on the
// PATH may not).
inline QString python() { return QStringLiteral("/usr/bin/python3"); }

// What this machine lacks to run Orca, or nothing.
inline QString missing()
{
    for (const char *program : {"orca", "openbox", "xdotool"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            return QStringLiteral("%1 is not installed (scripts/install-deps installs it)").arg(QString::fromLatin1(program));
    if (!QFile::exists(python()))
        return QStringLiteral("%1 is missing").arg(python());
    return {};
}

// True in the child, with openbox managing the display; in the test's own
// process, runs the current test in such a child and returns false (the
// caller returns), or skips the test, naming why, where Orca cannot run.
inline bool heard()
{
    if (!qEnvironmentVariableIsSet(assistive::childMark())) {
        if (const QString why = missing(); !why.isEmpty()) {
            [&why] { GTEST_SKIP() << why.toStdString(); }();
            return false;
        }
        // The bus hands this to the accessibility bus it starts: no settings
        // daemon is started for it.
        return assistive::bridged({{{QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory")}}, 300000});
    }
    if (!assistive::bridged())
        return false;
    // One window manager for the child, up before any window shows; openbox
    // runs what --startup names once it manages the screen.
    static std::unique_ptr<TiedProcess> windows;
    static QTemporaryDir marks(QDir::tempPath() + QStringLiteral("/openbox-XXXXXX"));
    if (!windows) {
        windows = std::make_unique<TiedProcess>();
        const QString up = marks.path() + QStringLiteral("/openbox-up");
        windows->setStandardOutputFile(QProcess::nullDevice());
        windows->setStandardErrorFile(marks.path() + QStringLiteral("/openbox.err"));
        windows->start(QStringLiteral("openbox"), {QStringLiteral("--startup"), QStringLiteral("touch ") + up});
        QElapsedTimer wait;
        wait.start();
        while (!QFile::exists(up) && wait.elapsed() < 30000 && windows->state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QFile said(marks.path() + QStringLiteral("/openbox.err"));
        said.open(QIODevice::ReadOnly);
        EXPECT_TRUE(QFile::exists(up)) << "openbox did not start: " << said.readAll().toStdString();
        if (!QFile::exists(up))
            return false;
    }
    return true;
}

// One thing Orca said: its words, and when (seconds since the epoch).
struct Said {
    QString words;
    double at = 0;
};

// Orca, running for one test: what it has said so far, and keys pressed.
class Reader {
public:
    Reader()
    {
        m_speech = m_dir.path() + QStringLiteral("/speech.jsonl");
        m_log = m_dir.path() + QStringLiteral("/orca-debug.log");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("OMBREL_ORCA_SPEECH"), m_speech);
        env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
        // Orca's own words in English, whatever the program speaks.
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        m_orca.setProcessEnvironment(env);
        m_orca.setStandardOutputFile(m_dir.path() + QStringLiteral("/orca.out"));
        m_orca.setStandardErrorFile(m_dir.path() + QStringLiteral("/orca.err"));
        QStringList arguments{testsDir() + QStringLiteral("/support/orca/start_orca.py"),
                              m_dir.path() + QStringLiteral("/settings")};
        // Orca's debug log only where it is kept: it slows Orca down.
        if (!qEnvironmentVariableIsEmpty("OMBREL_ORCA_KEEP"))
            arguments << m_log;
        m_orca.start(python(), arguments);
        m_started = waitFor([](const QList<Said> &s) { return !s.isEmpty(); }, 0, 60000);
        if (!m_started)
            ADD_FAILURE() << "Orca did not start:\n" << tail().toStdString();
    }
    ~Reader()
    {
        m_orca.endGroup();
        // Kept for a look when asked: OMBREL_ORCA_KEEP names a folder.
        if (const QString keep = qEnvironmentVariable("OMBREL_ORCA_KEEP"); !keep.isEmpty()) {
            const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
            const QString base = keep + QLatin1Char('/') + QString::fromLatin1(test ? test->name() : "orca");
            QDir().mkpath(keep);
            QFile::remove(base + QStringLiteral(".log"));
            QFile::copy(m_log, base + QStringLiteral(".log"));
            QFile::remove(base + QStringLiteral(".speech"));
            QFile::copy(m_speech, base + QStringLiteral(".speech"));
        }
    }
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    bool started() const { return m_started; }

    // Everything said so far, in order.
    const QList<Said> &said()
    {
        read();
        return m_said;
    }
    // How much has been said so far: what is said from now on starts there.
    qsizetype mark() { return said().size(); }
    // What was said from `from` on, each utterance on its own.
    QStringList words(qsizetype from)
    {
        QStringList out;
        const QList<Said> &all = said();
        for (qsizetype i = from; i < all.size(); ++i)
            out << all.at(i).words;
        return out;
    }
    // What was said from `from` on, as one text (utterances joined by " | ").
    QString heard(qsizetype from) { return words(from).join(QStringLiteral(" | ")); }
    // How many utterances from `from` on hold `text`.
    int times(const QString &text, qsizetype from)
    {
        int n = 0;
        for (const QString &w : words(from))
            n += w.count(text);
        return n;
    }

    // Turns the event loop (the program answers Orca's questions on it)
    // until `done` holds for what was said from `from` on; false after `ms`.
    bool waitFor(const std::function<bool(const QList<Said> &)> &done, qsizetype from, int ms = 20000)
    {
        QElapsedTimer waited;
        waited.start();
        bool met = false;
        turnUntil([&] {
            const QList<Said> &all = said();
            met = done(all.mid(std::min(from, all.size())));
            return met || waited.elapsed() >= ms;
        });
        return met;
    }
    // Until something said from `from` on holds `text`.
    bool waitFor(const QString &text, qsizetype from, int ms = 20000)
    {
        return waitFor([&text](const QList<Said> &s) {
            return std::any_of(s.begin(), s.end(), [&text](const Said &x) { return x.words.contains(text); });
        }, from, ms);
    }
    // Until Orca has said nothing more for `quietMs`: what it says after an
    // action is then all said.
    void settle(int quietMs = 1500, int ms = 30000)
    {
        QElapsedTimer waited, quiet;
        waited.start();
        quiet.start();
        qsizetype count = mark();
        turnUntil([&] {
            if (const qsizetype now = mark(); now != count) {
                count = now;
                quiet.restart();
            }
            return quiet.elapsed() >= quietMs || waited.elapsed() >= ms;
        });
    }

    // Turns the event loop, answering Orca's questions as they come, until
    // `enough` holds; it is asked every few milliseconds.
    static void turnUntil(const std::function<bool()> &enough)
    {
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(15);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (enough())
                loop.quit();
        });
        poll.start();
        if (!enough())
            loop.exec();
    }

    // Presses keys as the keyboard does, through the X server: xdotool's
    // names ("Tab", "shift+Tab", "Return", "ctrl+a", "Page_Down"), several
    // separated by spaces. The event loop turns meanwhile.
    void key(const QString &keys) { xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80")}, keys); }
    // Types `text` as a user does, one key after another.
    void type(const QString &text)
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("60"), QStringLiteral("--")}, text);
    }

    // The end of Orca's own log and what it wrote on its error output, for a
    // failure's message.
    QString tail() const
    {
        QString out;
        for (const QString &name : QStringList{m_log, m_dir.path() + QStringLiteral("/orca.err")}) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                out += QString::fromUtf8(f.readAll().right(4000)) + QLatin1Char('\n');
        }
        return out;
    }

private:
    void xdotool(QStringList arguments, const QString &what)
    {
        if (arguments.first() == QStringLiteral("key"))
            arguments += what.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else
            arguments << what;
        TiedProcess press;
        press.start(QStringLiteral("xdotool"), arguments);
        QElapsedTimer waited;
        waited.start();
        turnUntil([&] { return press.state() == QProcess::NotRunning || waited.elapsed() >= 30000; });
        EXPECT_EQ(press.exitCode(), 0) << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString();
    }

    // Reads what the speech server wrote since the last read, whole lines
    // only.
    void read()
    {
        QFile f(m_speech);
        if (!f.open(QIODevice::ReadOnly) || !f.seek(m_read))
            return;
        const QByteArray more = f.readAll();
        const qsizetype end = more.lastIndexOf('\n');
        if (end < 0)
            return;
        m_read += end + 1;
        for (const QByteArray &line : more.left(end).split('\n')) {
            const QJsonObject o = QJsonDocument::fromJson(line).object();
            if (!o.contains(QStringLiteral("said")))
                continue;
            // Heard as any space is: the no-break spaces of numbers and
            // sums are spaces to a test too.
            QString words = o.value(QStringLiteral("said")).toString();
            words.replace(QChar(0x00a0), QLatin1Char(' ')).replace(QChar(0x202f), QLatin1Char(' '));
            m_said.append({words, o.value(QStringLiteral("at")).toDouble()});
        }
    }

    QTemporaryDir m_dir;
    QString m_speech;
    QString m_log;
    TiedProcess m_orca;
    bool m_started = false;
    qint64 m_read = 0;
    QList<Said> m_said;
};

} // namespace orca
