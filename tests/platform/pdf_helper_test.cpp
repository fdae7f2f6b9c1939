/*
 * Checks the reading of PDF text in a separate helper process, from the bytes of its answer up to
 * the fate of the process itself. The answer tests build frames by hand and feed them to the
 * reader, which reports them as pending, complete or broken. The helper tests call readApart()
 * with the real helper and compare with read() in this process, or put a shell script in its place
 * through the limits' program. Such scripts leave process ids and other findings in a temporary
 * folder, where the test reads them afterwards. That is how limits, cancelling, crashes and
 * leftover processes are observed from outside.
 */
#include "testing.h"
#include "../library/pdf_maker.h"

#include "platform/pdf_answer.h"
#include "platform/pdf_helper.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {
using PdfText::Reading;

// One tag byte, the payload's length as four big-endian bytes, then the payload. frame('P', "um")
// is seven bytes: P, 0, 0, 0, 2, u, m. Without a payload a frame is five bytes.
QByteArray frame(char tag, const QByteArray &payload = {})
{
    char length[4];
    qToBigEndian<quint32>(quint32(payload.size()), length);
    return QByteArray(1, tag) + QByteArray(length, 4) + payload;
}

// Numbers in the byte order of the frame's length: u32s({0, 31}) gives eight bytes, seven zeros
// and then 0x1f.
QByteArray u32s(std::initializer_list<quint32> values)
{
    QByteArray out;
    for (quint32 v : values) {
        char be[4];
        qToBigEndian<quint32>(v, be);
        out.append(be, 4);
    }
    return out;
}

// What the same bytes give in this process and through the helper.
void expectSameReading(const Reading &apart, const Reading &here, const char *what)
{
    // Checked first, because a failed reading is also unopened and could otherwise pass for the
    // reading of something that is no PDF.
    EXPECT_FALSE(apart.failed) << what;
    EXPECT_EQ(apart.opened, here.opened) << what;
    EXPECT_EQ(apart.pageCount, here.pageCount) << what;
    EXPECT_EQ(apart.pages, here.pages) << what;
}

// A stand-in helper: a shell script with `body`, made executable.
QString script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    // EXPECT rather than ASSERT, which can only be used in a function returning void.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body + "\n");
    // Closed before it is run: Linux refuses to execute a file that is still open for writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The number a script wrote to `name` in `dir` (0 while there is none).
qint64 pidIn(const QTemporaryDir &dir, const char *name)
{
    QFile f(dir.filePath(QString::fromLatin1(name)));
    // An empty file also gives 0, so a script caught between creating the file and writing to it
    // reads as not started yet.
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// The process is gone, or dead and waiting only to be reaped, within `ms`.
bool ends(qint64 pid, int ms = 3000)
{
    QElapsedTimer t;
    t.start();
    // Looks at least once, whatever `ms` is.
    do {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return true;
        const QByteArray line = stat.readAll();
        // The command name stands in parentheses and may itself hold spaces or a closing one, so
        // the last one counts. In "42 (sleep) S 1" it is at 9, and the state letter is two further
        // on, at 11.
        const qsizetype close = line.lastIndexOf(')');
        // A zombie has stopped running; when it vanishes from /proc depends on its parent, so it
        // counts as ended.
        if (close >= 0 && line.mid(close + 2, 1) == "Z")
            return true;
        QThread::msleep(20);
    } while (t.elapsed() < ms);
    return false;
}

// printf text for a frame, so a script can answer.
QByteArray printfOf(const QByteArray &bytes)
{
    // Every byte becomes a backslash and three octal digits: N, which is 78, becomes \116 and a
    // zero byte \000. Quotes, percent signs and zeros in the answer thus mean nothing special to
    // the shell or to printf.
    QByteArray out = "printf '";
    for (char c : bytes)
        out += "\\" + QByteArray::number(uchar(c), 8).rightJustified(3, '0');
    return out + "'";
}
} // namespace

TEST(PdfAnswer, AWellFormedAnswerGivesTheReadingTheHelperMade)
{
    Reading made;
    made.opened = true;
    // More pages than are read: the count is that of the document, while the list stops at the 30
    // asked for. Pages 3, 10, 17 and 24 are given no text, to mix both kinds.
    made.pageCount = 40;
    for (int i = 0; i < 30; ++i)
        made.pages.append(i % 7 == 3 ? std::nullopt : std::optional<QString>(QStringLiteral("Página %1 · ✓").arg(i)));
    QByteArray answer;
    // From 0 to 30 inclusive, so 31 steps, the last one saying that all is done.
    for (int i = 0; i <= 30; ++i)
        answer += PdfText::Answer::step(i, 30);
    answer += PdfText::Answer::finished(made);

    // Fed a byte at a time, as a pipe may deliver it.
    PdfText::Answer::Reader reader(30);
    for (char c : answer) {
        // feed() is true for a frame still under way as well; only complete() tells that the
        // answer has ended.
        ASSERT_TRUE(reader.feed(QByteArray(1, c)));
    }
    ASSERT_TRUE(reader.complete());
    EXPECT_EQ(reader.done(), 30);
    EXPECT_EQ(reader.total(), 30);
    EXPECT_TRUE(reader.reading().opened);
    EXPECT_EQ(reader.reading().pageCount, 40);
    EXPECT_EQ(reader.reading().pages, made.pages);

    PdfText::Answer::Reader notPdf(30);
    EXPECT_TRUE(notPdf.feed(PdfText::Answer::finished(Reading())));
    EXPECT_TRUE(notPdf.complete());
    EXPECT_FALSE(notPdf.reading().opened);
}

TEST(PdfAnswer, AnAnswerOutOfFormIsRefused)
{
    // A beginning that may still go on is pending, not refused.
    enum State { refused, pending, complete };
    const QByteArray end = frame('E');
    // A count of two, one page with text and one without: everything a document needs but the end
    // frame.
    const QByteArray twoPages = frame('D', u32s({2})) + frame('P', "um") + frame('X');
    // Every row is read with a limit of 30 pages. 0x80000000 is one more than an int holds, and
    // the frame said to be larger than any page announces 2147483647 bytes, so it has to be
    // refused on its header alone. Literals with zero bytes carry an explicit length, since they
    // would otherwise end at the first zero.
    const struct {
        const char *what;
        QByteArray answer;
        State state;
    } rows[] = {
        {"nothing", {}, pending},
        {"no end", twoPages, pending},
        {"a frame cut short", twoPages + QByteArray("E\0\0", 3), pending},
        {"bytes after the end", twoPages + end + "x", refused},
        {"a second end", twoPages + end + end, refused},
        {"a page too few", frame('D', u32s({2})) + frame('P', "um") + end, refused},
        {"a page too many", twoPages + frame('X') + end, refused},
        {"pages of no document", frame('P', "um") + end, refused},
        {"pages after no PDF", frame('N') + frame('X') + end, refused},
        {"two answers", frame('N') + twoPages + end, refused},
        {"a page count past int", frame('D', u32s({0x80000000u})) + end, refused},
        {"a short count", frame('D', QByteArray("\0\0", 2)) + end, refused},
        {"text that is no UTF-8", frame('D', u32s({1})) + frame('P', "ol\xe1") + end, refused},
        {"a page without text that has some", frame('D', u32s({1})) + frame('X', "a") + end, refused},
        {"an unknown tag", frame('Z') + frame('N') + end, refused},
        {"a step past the pages asked", frame('S', u32s({0, 31})) + frame('D', u32s({31})), refused},
        {"steps going back", frame('S', u32s({2, 5})) + frame('S', u32s({1, 5})), refused},
        {"a step past its total", frame('S', u32s({6, 5})), refused},
        {"steps that change the total", frame('S', u32s({0, 5})) + frame('S', u32s({1, 6})), refused},
        {"a total the page count does not give", frame('S', u32s({0, 3})) + frame('D', u32s({2})), refused},
        {"a step after the answer", twoPages + frame('S', u32s({2, 2})) + end, refused},
        {"a frame larger than any page", QByteArray("P\x7f\xff\xff\xff", 5), refused},
        {"the smallest answer", frame('N') + end, complete},
        {"a locked document", frame('S', u32s({0, 0})) + frame('D', u32s({0})) + end, complete},
        {"forty pages of which thirty are read", frame('D', u32s({40})) + frame('X').repeated(30) + end, complete},
    };
    for (const auto &r : rows) {
        PdfText::Answer::Reader reader(30);
        reader.feed(r.answer);
        // Broken is asked first, so a row that is both refused and complete would show up as
        // refused.
        EXPECT_EQ(reader.broken() ? refused : reader.complete() ? complete : pending, r.state) << r.what;
    }
    // Out of form stays out of form, whatever follows.
    PdfText::Answer::Reader reader(30);
    EXPECT_FALSE(reader.feed(frame('Z')));
    EXPECT_FALSE(reader.feed(frame('N') + end));
    EXPECT_FALSE(reader.complete());
}

TEST(PdfAnswer, AnAnswerLargerThanItsBoundIsRefusedAsItArrives)
{
    PdfText::Answer::Reader reader(30);
    ASSERT_TRUE(reader.feed(frame('D', u32s({30}))));
    // Each page is as large as a single one may be, so no frame is wrong by itself. What must stop
    // them is the bound on the whole answer, no later than the thirtieth page.
    const QByteArray page = frame('P', QByteArray(PdfText::Answer::Reader::maxPageBytes, 'a'));
    bool refused = false;
    for (int i = 0; i < 30 && !refused; ++i)
        refused = !reader.feed(page);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(reader.complete());
}

TEST(PdfHelper, ReadsAsThisProcessDoes)
{
    // No expected result is written down: whatever this process reads from the same bytes is the
    // measure, also for the damaged file.
    const struct {
        const char *what;
        QByteArray bytes;
    } rows[] = {
        {"forty pages", makePdf(numberedPages(40))},
        {"pages without text", makePdf({QString(), QString()})},
        {"no PDF", "não sou um PDF"},
        {"a PDF cut short", makePdf(numberedPages(3)).left(300)},
        {"encrypted without a user password", samplePdf(QStringLiteral("owner-password.pdf"))},
        {"locked by a user password", samplePdf(QStringLiteral("user-password.pdf"))},
    };
    for (const auto &r : rows)
        expectSameReading(PdfText::readApart(r.bytes, 30), PdfText::read(r.bytes, 30), r.what);

    // Needing a password is not the same as being no PDF: the document counts as opened but gives
    // no pages.
    const Reading locked = PdfText::read(samplePdf(QStringLiteral("user-password.pdf")), 30);
    EXPECT_TRUE(locked.opened);
    EXPECT_TRUE(locked.pages.isEmpty());
    const Reading owner = PdfText::readApart(samplePdf(QStringLiteral("owner-password.pdf")), 30);
    EXPECT_EQ(owner.pages.size(), 2);
    EXPECT_TRUE(owner.pages.value(0).value_or(QString()).contains(QStringLiteral("Ola mundo")));
}

TEST(PdfHelper, ReportsProgressAndIsKilledWhenAsked)
{
    const QByteArray pdf = makePdf(numberedPages(40));
    QList<int> done;
    // Stays at -1 if the callback is never called.
    int total = -1;
    // The callback's result decides whether to go on: true continues, false has the helper
    // stopped.
    const Reading all = PdfText::readApart(pdf, 30, [&](int d, int t) {
        done << d;
        total = t;
        return true;
    });
    EXPECT_EQ(all.pages.size(), 30);
    EXPECT_EQ(total, 30);
    EXPECT_EQ(done.last(), 30);
    EXPECT_TRUE(std::is_sorted(done.begin(), done.end()));

    // A helper that would work for minutes stops as soon as it is asked to.
    PdfText::Limits generous;
    // Widened before the shift, because 8 << 30 does not fit an int. Far limits make sure that
    // none of them ends the helper before the callback does.
    generous.memoryBytes = qint64(8) << 30;
    generous.cpuSeconds = generous.seconds = 120;
    QElapsedTimer clock;
    clock.start();
    const Reading stopped = PdfText::readApart(makeHeavyPdf(4'000'000), 30, [&](int, int) { return clock.elapsed() < 300; },
                                               generous);
    // Cancelled and failed are separate outcomes: a reading the caller stopped is not reported as
    // a failure.
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_FALSE(stopped.failed);
    // Half the 120 seconds allowed, so the helper did not simply run into its time limit.
    EXPECT_LT(clock.elapsed(), 60'000);
}

TEST(PdfHelper, AHelperThatExceedsALimitIsStoppedAndGivesAFailedReading)
{
    // The same few kilobytes that would take gigabytes and many seconds,
    // under each limit on its own, the others left far away.
    const QByteArray heavy = makeHeavyPdf(1'000'000);
    PdfText::Limits far;
    far.seconds = 120;
    far.cpuSeconds = 120;
    far.memoryBytes = qint64(8) << 30;
    // Each copy tightens a single limit, so a row passes only if that limit works by itself.
    PdfText::Limits memory = far, cpu = far, wall = far;
    memory.memoryBytes = qint64(256) << 20;
    cpu.cpuSeconds = 1;
    wall.seconds = 1;
    const struct {
        const char *what;
        PdfText::Limits limits;
    } rows[] = {{"address space", memory}, {"processor time", cpu}, {"wall clock", wall}};
    for (const auto &r : rows) {
        QElapsedTimer clock;
        clock.start();
        const Reading reading = PdfText::readApart(heavy, 30, {}, r.limits);
        EXPECT_TRUE(reading.failed) << r.what;
        // Pages that may have arrived before the stop are not handed over either.
        EXPECT_TRUE(reading.pages.isEmpty()) << r.what;
        // Stopped by its own limit, long before the far ones.
        EXPECT_LT(clock.elapsed(), 60'000) << r.what;
    }
}

TEST(PdfHelper, AHelperThatCrashesHangsOrAnswersBadlyGivesAFailedReading)
{
    QTemporaryDir dir;
    // The answer for something that is no PDF: well formed, and easy to tell from a failed
    // reading, which is unopened too but has `failed` set.
    const QByteArray valid = PdfText::Answer::finished(Reading());
    PdfText::Limits quick;
    quick.seconds = 2;
    // Most scripts first drain their input with cat, so that they fail for the reason in their row
    // and not because the input went unread. The one that answers and then exits with 3 sends a
    // valid answer: the exit status alone must spoil it.
    const struct {
        const char *what;
        QString program;
    } rows[] = {
        {"missing", dir.filePath(QStringLiteral("nowhere"))},
        {"crashes", script(dir, QStringLiteral("crash"), "cat >/dev/null; kill -SEGV $$")},
        {"hangs", script(dir, QStringLiteral("hang"), "exec sleep 30")},
        {"ends without reading", script(dir, QStringLiteral("early"), "exit 0")},
        {"answers garbage", script(dir, QStringLiteral("garbage"), "cat >/dev/null; echo Segmentation fault")},
        {"answers, then fails", script(dir, QStringLiteral("fails"), "cat >/dev/null; " + printfOf(valid) + "; exit 3")},
        {"answers half", script(dir, QStringLiteral("half"), "cat >/dev/null; " + printfOf(valid.left(7)))},
    };
    for (const auto &r : rows) {
        quick.program = r.program;
        // A megabyte: more than a pipe holds, so a helper that stops reading is noticed.
        const Reading reading = PdfText::readApart(QByteArray(1 << 20, 'x'), 30, {}, quick);
        EXPECT_TRUE(reading.failed) << r.what;
        EXPECT_FALSE(reading.opened) << r.what;
    }
    // The same answer from a helper that ends well is taken.
    quick.program = script(dir, QStringLiteral("good"), "cat >/dev/null; " + printfOf(valid));
    // The counterpart to the row that exits with 3: the same bytes followed by a normal end are
    // accepted.
    const Reading reading = PdfText::readApart("x", 30, {}, quick);
    EXPECT_FALSE(reading.failed);
    EXPECT_FALSE(reading.opened);
}

// A helper may start processes of its own (a crafted file, a library that
// runs a program): however the reading ends, none of them is left running.
TEST(PdfHelper, NothingTheHelperStartsOutlivesTheReading)
{
    const QByteArray valid = PdfText::Answer::finished(Reading());
    // One row for each way a reading can end: by its time limit, by the callback, and by a valid
    // answer. In the last, the background sleep still holds the output pipe open after the helper
    // has exited, so waiting for the pipe to close would run into the limit.
    const struct {
        const char *what;
        QByteArray then; // after it has started a process of its own
        int seconds;
        bool stopWhenStarted;
        bool failed, cancelled;
    } rows[] = {
        {"past its time-out", "exec /bin/sleep 60", 1, false, true, false},
        {"stopped when asked", "exec /bin/sleep 60", 60, true, false, true},
        {"ending well", "/bin/cat >/dev/null; " + printfOf(valid), 60, false, false, false},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.what);
        QTemporaryDir dir;
        const QByteArray folder = "'" + QFile::encodeName(dir.path()) + "'";
        PdfText::Limits limits;
        limits.seconds = r.seconds;
        // The process it starts keeps the helper's standard output open.
        limits.program = script(dir, QStringLiteral("starts"),
                                "cd " + folder + "; /bin/sleep 60 & echo $! > started; " + r.then);
        // Cancels only once the script has recorded its background process, so there is one to
        // look for. The script sends no frames before that, so the callback has to be called even
        // when there is no progress to report.
        const Reading reading = PdfText::readApart("x", 30, [&](int, int) {
            return !r.stopWhenStarted || pidIn(dir, "started") == 0;
        }, limits);
        EXPECT_EQ(reading.failed, r.failed);
        EXPECT_EQ(reading.cancelled, r.cancelled);
        const qint64 started = pidIn(dir, "started");
        // Must be checked before ends(): there is no /proc/0, so a missing id would look like a
        // process that has ended.
        ASSERT_GT(started, 0);
        // Left alone the sleep would last a minute, far beyond the three seconds ends() waits.
        EXPECT_TRUE(ends(started));
    }
}

// The kernel ends the helper when the program that started it dies first,
// whatever way it dies.
TEST(PdfHelperDeathTest, TheHelperEndsWithTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The dying program runs this test again from its start: it finds the
    // folder of the test that watches it in its environment.
    const char *const shared = "OMBREL_TEST_LINGERING_HELPER_DIR";
    // Stays empty in the dying program, so only the watching process creates the folder and
    // removes it.
    std::optional<QTemporaryDir> own;
    if (!qEnvironmentVariableIsSet(shared)) {
        own.emplace();
        qputenv(shared, QFile::encodeName(own->path()));
    }
    const QString folder = qEnvironmentVariable(shared);
    const QString pidFile = folder + QStringLiteral("/helper");
    const auto helperPid = [&] {
        QFile f(pidFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
    };
    PdfText::Limits limits;
    // Long enough, like the script's sleep, that neither can be what ends the helper during the
    // test.
    limits.seconds = 120;
    limits.program = folder + QStringLiteral("/lingers");
    QFile program(limits.program);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    // exec keeps the process id, so the number the shell writes down is also that of the sleep
    // that follows.
    program.write("#!/bin/sh\necho $$ > '" + QFile::encodeName(pidFile) + "'; exec /bin/sleep 120\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // Code 3 comes from the thread, once the helper is known to run. Code 4 would mean that
    // readApart() returned first, and then the test fails.
    EXPECT_EXIT(
        {
            // Dies suddenly as soon as its helper runs.
            std::thread([&] {
                // Waits up to 20 seconds: 1000 rounds of 20 ms.
                for (int i = 0; i < 1000 && helperPid() == 0; ++i)
                    QThread::msleep(20);
                // Ends the process without destructors or exit handlers, so no code of ours gets
                // the chance to stop the helper.
                std::_Exit(3);
            }).detach();
            PdfText::readApart("x", 30, {}, limits);
            std::_Exit(4);
        },
        ::testing::ExitedWithCode(3), "");
    // Otherwise a repeated run in this process would take itself for the dying program and use a
    // folder that is gone.
    qunsetenv(shared);
    const qint64 helper = helperPid();
    ASSERT_GT(helper, 0);
    EXPECT_TRUE(ends(helper));
}

TEST(PdfHelper, TheHelperStartsConfinedWithNothingOfOurs)
{
    QTemporaryDir dir;
    // A descriptor of ours that does not close on exec, at a number no shell uses.
    const int ours = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY);
    ASSERT_GE(ours, 0);
    // dup2 leaves close-on-exec off on the new descriptor, so 200 would reach the helper unless it
    // is closed on the way.
    ASSERT_EQ(::dup2(ours, 200), 200);
    qputenv("OMBREL_SECRET_FOR_TEST", "nao-passa");
    // Core files allowed here, so that the helper's 0 is its own.
    rlimit core{};
    getrlimit(RLIMIT_CORE, &core);
    const rlimit before = core;
    // The soft limit may be raised as far as the hard one without privileges. Where the hard one
    // is unlimited, 1 MiB is enough to differ from 0.
    core.rlim_cur = core.rlim_max == RLIM_INFINITY ? rlim_t(1) << 20 : core.rlim_max;
    setrlimit(RLIMIT_CORE, &core);
    // Quoted: the temporary folder's name holds a space.
    const QByteArray folder = "'" + QFile::encodeName(dir.path()) + "'";
    PdfText::Limits limits;
    limits.cpuSeconds = 7;
    limits.memoryBytes = qint64(300) << 20;
    // Lists the descriptors of the shell itself through $$, not those of ls. wc reads the input to
    // its end, which both counts it and lets the sender finish before the answer is printed.
    limits.program = script(dir, QStringLiteral("inspect"),
                            "cd " + folder + "; /usr/bin/env > env; /bin/ls /proc/$$/fd > fds; " +
                                "echo $(ulimit -t) $(ulimit -v) $(ulimit -c) > limits; /usr/bin/wc -c > input; " + printfOf(PdfText::Answer::finished(Reading())));
    const Reading reading = PdfText::readApart(QByteArray(1234, 'x'), 30, {}, limits);
    ::close(200);
    ::close(ours);
    // The environment and the core limit belong to the whole process, so both are put back before
    // the checks, for the tests that follow.
    qunsetenv("OMBREL_SECRET_FOR_TEST");
    setrlimit(RLIMIT_CORE, &before);
    EXPECT_FALSE(reading.failed);

    // A report that was never written reads as "(none)", which the checks on descriptors, limits
    // and input do not accept.
    const auto read = [&](const char *name) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("(none)");
    };
    EXPECT_FALSE(read("env").contains("OMBREL_SECRET_FOR_TEST"));
    EXPECT_FALSE(read("env").contains("HOME="));
    const QList<QByteArray> fds = read("fds").split('\n');
    EXPECT_TRUE(fds.contains("0") && fds.contains("1") && fds.contains("2"));
    EXPECT_FALSE(fds.contains("200"));
    // ulimit -v counts in KiB: 300 MiB is 307200, so the line reads "7 307200 0".
    EXPECT_EQ(read("limits"), QByteArray("7 " + QByteArray::number(300 * 1024) + " 0"));
    EXPECT_EQ(read("input"), "1234");
}

TEST(PdfHelper, IsFoundBesideTheProgramOrWhereTheInstallPutsIt)
{
    // The tests run from the build folder, with the helper beside them.
    EXPECT_EQ(PdfText::helperFor(QCoreApplication::applicationDirPath()),
              QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(PdfText::helperName)));

    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath(QStringLiteral("bin"));
    // With a bin folder but no helper in either place, the result is an empty string, not a path
    // that leads nowhere.
    EXPECT_EQ(PdfText::helperFor(prefix.filePath(QStringLiteral("bin"))), QString());
    QDir(prefix.path()).mkpath(QStringLiteral("libexec/ombrel"));
    const QString installed = prefix.filePath(QStringLiteral("libexec/ombrel/") + QString::fromLatin1(PdfText::helperName));
    // QFile::copy carries the permissions over, so the copy is as executable as the helper it was
    // made from.
    QFile::copy(PdfText::helperFor(QCoreApplication::applicationDirPath()), installed);
    // Compared as text, so the path must come back without a "bin/.." left in it.
    EXPECT_EQ(PdfText::helperFor(prefix.filePath(QStringLiteral("bin"))), installed);
}
