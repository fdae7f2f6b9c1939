// The helpers as a file that takes over their parser finds them: it can
// start no process, write no file and reach no one, and the helper ends at
// its first try. Nothing a helper starts outlives it, nor the program,
// whatever way either ends.
#include "helper_processes.h"
#include "testing.h"

#include "platform/calendar_reader.h"
#include "platform/confined_process.h"
#include "platform/pdf_helper.h"
#include "platform/system_call_filter.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QtEndian>

#include <csignal>
#include <cstddef>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

QString beside(const char *name) { return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QString::fromLatin1(name); }

QByteArray framed(const QByteArray &file)
{
    char length[4];
    qToBigEndian<quint32>(quint32(file.size()), length);
    return QByteArray(length, 4) + file;
}

// Each helper: its tests' build (the same entry and filter around a parser
// that does what its input says, tests/platform/standins), the real one,
// and how a file goes to it.
struct Kind {
    const char *misbehaving;
    const char *real;
    QStringList arguments;
    QByteArray (*input)(const QByteArray &file);
};
const Kind kinds[] = {
    {"misbehaving-pdf-text", PdfText::helperName, {QStringLiteral("30")}, [](const QByteArray &f) { return f; }},
    {"misbehaving-calendar-files", CalendarReader::helperName, {QStringLiteral("800000000")}, framed},
};

struct Ended {
    bool finished = false;
    bool crashed = false;
    int code = -1; // the exit code, or the signal that ended it
    QByteArray output;
    QList<qint64> left; // what of its session still ran after it
};

// `program` run confined as the program runs its helpers, on `input`.
Ended runConfined(const QString &program, const QStringList &arguments, const QByteArray &input)
{
    Ended out;
    ConfinedProcess::Helper helper(program, arguments, ConfinedProcess::Limits{});
    if (!helper.start(5000))
        return out;
    const qint64 group = helper.pid();
    QProcess &p = helper.process();
    p.write(input);
    p.closeWriteChannel();
    out.finished = p.waitForFinished(5000);
    out.crashed = p.exitStatus() == QProcess::CrashExit;
    out.code = p.exitCode();
    out.output = p.readAllStandardOutput();
    out.left = session(group); // before the group is killed
    return out;
}

// Between fork and exec: a filter of our own under which installing one
// fails, as on a system without them. Async-signal-safe calls only.
void refuseFilters()
{
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_seccomp, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_prctl, 0, 3),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PR_SET_SECCOMP, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{sizeof code / sizeof code[0], code};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
        _exit(126);
}

// A folder that a death test's dying program, which runs the test again
// from its start, shares with the test that watches it: named in the
// environment under `variable`.
class SharedFolder {
public:
    explicit SharedFolder(const char *variable) : m_variable(variable)
    {
        if (!qEnvironmentVariableIsSet(variable)) {
            m_own.emplace();
            qputenv(variable, QFile::encodeName(m_own->path()));
        }
        m_path = qEnvironmentVariable(variable);
    }
    ~SharedFolder()
    {
        if (m_own)
            qunsetenv(m_variable);
    }
    QString file(const QString &name) const { return m_path + QLatin1Char('/') + name; }
    qint64 number(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }

private:
    const char *m_variable;
    std::optional<QTemporaryDir> m_own;
    QString m_path;
};

} // namespace

TEST(HelperFilter, AHelperThatTriesToStartWriteOrConnectIsKilledAtItsFirstTry)
{
    QTemporaryDir dir;
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString existing = dir.filePath(QStringLiteral("existing"));
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("before\n");
    }
    const auto path = [&](const char *name) { return QFile::encodeName(dir.filePath(QString::fromLatin1(name))); };
    const struct {
        const char *what;
        QByteArray input;
        bool allowed;
        QByteArray mustNotExist;
    } rows[] = {
        {"start a process", "fork", false, {}},
        {"run a command", "system " + path("by-system"), false, path("by-system")},
        {"become a program", "exec " + path("by-exec"), false, path("by-exec")},
        {"make a file", "create " + path("created"), false, path("created")},
        {"change a file", "append " + QFile::encodeName(existing), false, {}},
        {"connect", "connect " + QByteArray::number(server.serverPort()), false, {}},
        {"make a socket pair", "socketpair", false, {}},
        // What a parser does, and what its libraries may, stays allowed.
        {"read a file", "read " + QFile::encodeName(existing), true, {}},
        {"run a thread", "thread", true, {}},
        {"try nothing", "BEGIN:VCALENDAR", true, {}},
    };
    for (const Kind &kind : kinds) {
        for (const auto &r : rows) {
            SCOPED_TRACE(std::string(kind.misbehaving) + ": " + r.what);
            const Ended ended = runConfined(beside(kind.misbehaving), kind.arguments, kind.input(r.input));
            EXPECT_TRUE(ended.finished) << ended.output.toStdString();
            if (!ended.finished)
                continue;
            if (r.allowed) {
                EXPECT_FALSE(ended.crashed);
                EXPECT_EQ(ended.code, 0);
                EXPECT_FALSE(ended.output.isEmpty()); // it went on to answer
            } else {
                EXPECT_TRUE(ended.crashed);
                EXPECT_EQ(ended.code, SIGSYS);
                EXPECT_EQ(ended.output, QByteArray());
            }
            EXPECT_EQ(ended.left, QList<qint64>());
            if (!r.mustNotExist.isEmpty()) {
                EXPECT_FALSE(QFile::exists(QFile::decodeName(r.mustNotExist)));
            }
        }
    }
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "before\n");
    EXPECT_FALSE(server.waitForNewConnection(0));
}

TEST(HelperFilter, AHelperTheSystemWillNotFilterReadsNothing)
{
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.real);
        for (const bool refused : {false, true}) {
            QProcess p;
            p.setProgram(beside(kind.real));
            p.setArguments(kind.arguments);
            if (refused)
                p.setChildProcessModifier(refuseFilters);
            p.start();
            ASSERT_TRUE(p.waitForStarted(5000));
            p.write(kind.input("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n"));
            p.closeWriteChannel();
            ASSERT_TRUE(p.waitForFinished(10000));
            EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
            // Refused, it ends before it reads and answers nothing.
            EXPECT_EQ(p.exitCode(), refused ? SystemCallFilter::refusedCode : 0) << refused;
            EXPECT_EQ(p.readAllStandardOutput().isEmpty(), refused);
        }
    }
}

// A helper that ended by itself, overran its budget or was stopped leaves
// nothing it started running (as readApart does, in pdf_helper_test).
TEST(CalendarReader, NothingTheHelperStartsOutlivesTheLoad)
{
    CalendarZones zones;
    const Instant near = Days::local(2026, 1, 1);
    const QByteArray answer = CalendarReader::answer(CalendarFiles::transfer(QByteArray(), zones, near));
    using O = CalendarReader::Result::Outcome;
    const struct {
        const char *what;
        QByteArray then; // after it has started a process of its own
        bool stopWhenStarted;
        O outcome;
    } rows[] = {
        {"ending well", "/bin/cat >/dev/null; " + printfOf(answer), false, O::read},
        {"over its budget", "exec /bin/sleep 60", false, O::skipped},
        {"stopped when told", "exec /bin/sleep 60", true, O::stopped},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        CalendarReader::Options options;
        options.budgetMs = 100;
        options.program = script(dir, QStringLiteral("starts"), "cd '" + QFile::encodeName(dir.path()) +
                                                                   "'; /bin/sleep 60 & echo $! > started; " + r.then);
        std::atomic_bool stop = false;
        std::thread teller;
        if (r.stopWhenStarted)
            teller = std::thread([&] {
                for (int i = 0; i < 500 && pidIn(dir, "started") == 0; ++i)
                    QThread::msleep(10);
                stop = true;
            });
        const QList<CalendarReader::Result> results = CalendarReader::readAll({"x"}, near, zones, stop, options);
        if (teller.joinable())
            teller.join();
        EXPECT_EQ(pluck(results, &CalendarReader::Result::outcome), QList<O>{r.outcome});
        const qint64 started = pidIn(dir, "started");
        ASSERT_GT(started, 0);
        EXPECT_TRUE(ends(started));
    }
}

// The program quits normally while a helper reads, the helper having
// started a process of its own (a stand-in, unfiltered): the exit kills
// the helper's whole group.
TEST(HelperGroupDeathTest, NothingAHelperStartedOutlivesTheProgramsExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedFolder folder("OMBREL_TEST_QUITTING_PROGRAM_DIR");
    const struct {
        const char *what;
        std::function<void(const QString &helper)> read;
    } rows[] = {
        {"reading a PDF",
         [](const QString &helper) {
             PdfText::Limits limits;
             limits.program = helper;
             limits.seconds = 120;
             PdfText::readApart("x", 30, {}, limits);
         }},
        {"reading calendars",
         [](const QString &helper) {
             CalendarZones zones;
             const std::atomic_bool never = false;
             CalendarReader::Options options;
             options.program = helper;
             options.budgetMs = 60'000;
             CalendarReader::readAll({"x"}, Instant{0}, zones, never, options);
         }},
    };
    int row = 0;
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        const QString started = QStringLiteral("started-%1").arg(++row);
        const QString name = QStringLiteral("helper-%1").arg(row);
        folder.write(name, "#!/bin/sh\n/bin/sleep 120 & echo $! > '" + QFile::encodeName(folder.file(started)) +
                               "'; exec /bin/sleep 120\n");
        const QString helper = folder.file(name);
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EXIT(
            {
                std::thread([&] { r.read(helper); }).detach();
                for (int i = 0; i < 1000 && folder.number(started) == 0; ++i)
                    QThread::msleep(20);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "");
        const qint64 child = folder.number(started);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(ends(child));
    }
}

// The program is killed (kill -9: nothing of it runs) while its helper
// lives: the kernel ends the helper, and the helper, filtered, could start
// nothing that would outlive it.
TEST(HelperGroupDeathTest, AKilledProgramLeavesNothingOfItsHelper)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SharedFolder folder("OMBREL_TEST_KILLED_PROGRAM_DIR");
    int row = 0;
    for (const Kind &kind : kinds) {
        SCOPED_TRACE(kind.misbehaving);
        const QString group = QStringLiteral("group-%1").arg(++row);
        EXPECT_EXIT(
            {
                ConfinedProcess::Helper helper(beside(kind.misbehaving), kind.arguments, ConfinedProcess::Limits{});
                if (!helper.start(5000))
                    std::_Exit(2);
                folder.write(group, QByteArray::number(helper.pid()));
                QProcess &p = helper.process();
                p.write(kind.input("fork"));
                p.closeWriteChannel();
                // Until it has tried: it ends, or says what it started.
                for (int i = 0; i < 200 && p.state() != QProcess::NotRunning && !p.canReadLine(); ++i)
                    p.waitForReadyRead(50);
                ::kill(::getpid(), SIGKILL);
            },
            ::testing::KilledBySignal(SIGKILL), "");
        const qint64 helper = folder.number(group);
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(sessionEnds(helper)) << session(helper).size();
    }
}
