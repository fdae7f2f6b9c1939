// A program killed in the middle of saving: the database it leaves behind
// opens with either the world it held before or the one being written,
// never with something in between or not at all.
#include "testing.h"

#include "world/database.h"

#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest-spi.h>
#include <random>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// A world of about a hundred kilobytes, so that a kill often lands mid-write;
// `mark` tells the two versions apart.
QByteArray version(const QString &mark)
{
    World w;
    w.spaceName = mark;
    WorkspaceData d;
    for (int i = 0; i < 500; ++i) {
        WorkTask t(mark + QStringLiteral(" · tarefa %1").arg(i));
        t.detail = QStringLiteral("Texto da tarefa, com acentuação: ação, é, ç.");
        d.tasks.append(t);
    }
    w.work = d;
    return WorldCodec::encode(w);
}

// The kills run in lanes, each a process of its own on a file of its own,
// so that the waits of one overlap the work of the others.
constexpr int lanes = 4;
constexpr int killsPerLane = 250; // 1 000 in all
// After every so many kills, a child that is killed only once its save is
// done: what it saved must be what the file holds.
constexpr int settledEvery = 25;

void tell(int fd)
{
    while (write(fd, "!", 1) < 0 && errno == EINTR) {
    }
}

// Whether the child at the other end of `fd` said it reached its point
// before it ended.
bool heard(int fd)
{
    char c = 0;
    ssize_t n;
    do
        n = read(fd, &c, 1);
    while (n < 0 && errno == EINTR);
    return n == 1;
}

// Starts a child that opens the database, says so, then runs `work`;
// returns its id and the reading end of what it says.
template <class Work>
std::pair<pid_t, int> child(const QString &path, Work &&work)
{
    int said[2];
    if (pipe(said) != 0)
        return {-1, -1};
    const pid_t pid = fork();
    if (pid == 0) {
        close(said[0]);
        try {
            Database db(path);
            work(db, said[1]);
        } catch (...) {
        }
        _exit(3);
    }
    close(said[1]);
    if (pid < 0) {
        close(said[0]);
        return {-1, -1};
    }
    return {pid, said[0]};
}

QByteArray stored(const QString &path)
{
    Database db(path);
    return WorldCodec::encode(db.load());
}

// One lane: `killsPerLane` children saving the two versions in turn, each
// killed at a random point of its writing, and the settled ones.
void runLane(int lane, const QString &path, const QByteArray &before, const QByteArray &after)
{
    {
        Database db(path);
        db.saveBytes(before);
    }
    std::mt19937 random(20261214 + lane);
    std::uniform_int_distribution<int> delay(0, 20000); // microseconds
    for (int kill = 0; kill < killsPerLane; ++kill) {
        const auto [pid, said] = child(path, [&](Database &db, int fd) {
            tell(fd);
            for (;;) {
                db.saveBytes(after);
                db.saveBytes(before);
            }
        });
        ASSERT_GE(pid, 0);
        const bool opened = heard(said);
        close(said);
        if (opened)
            usleep(useconds_t(delay(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(opened) << "the saving child could not open the database at kill " << kill;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own at kill " << kill;

        QByteArray held;
        ASSERT_NO_THROW(held = stored(path)) << "kill " << kill;
        ASSERT_TRUE(held == before || held == after) << "kill " << kill;

        if ((kill + 1) % settledEvery != 0)
            continue;
        // The other version, saved whole before the kill, is what the next
        // connection reads.
        const QByteArray &other = held == before ? after : before;
        const auto [settled, done] = child(path, [&](Database &db, int fd) {
            db.saveBytes(other);
            tell(fd);
            pause();
        });
        ASSERT_GE(settled, 0);
        const bool saved = heard(done);
        close(done);
        ::kill(settled, SIGKILL);
        waitpid(settled, &status, 0);
        ASSERT_TRUE(saved) << "the settled child did not save after kill " << kill;
        ASSERT_NO_THROW(held = stored(path)) << "settled after kill " << kill;
        EXPECT_TRUE(held == other) << "a finished save was lost after kill " << kill;
    }
}

// Runs a lane in a child process; its failures come back, one record each
// (kind, file, line and message, each ended by a NUL), on `fd`.
[[noreturn]] void laneProcess(int lane, const QString &path, const QByteArray &before, const QByteArray &after, int fd)
{
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        try {
            runLane(lane, path, before, after);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "lane " << lane << ": " << e.what();
        } catch (...) {
            ADD_FAILURE() << "lane " << lane << ": an exception";
        }
    }
    std::string out;
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult &r = failures.GetTestPartResult(i);
        out += r.fatally_failed() ? "F" : "N";
        out += '\0';
        out += r.file_name() ? r.file_name() : "";
        out += '\0';
        out += std::to_string(r.line_number());
        out += '\0';
        out += r.message();
        out += '\0';
    }
    for (size_t sent = 0; sent < out.size();) {
        const ssize_t n = write(fd, out.data() + sent, out.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(4);
        sent += size_t(n);
    }
    _exit(0);
}

} // namespace

TEST(KilledCommit, TheDatabaseHoldsTheOldOrTheNewWorld)
{
    QTemporaryDir dir;
    const QByteArray before = version(QStringLiteral("antes"));
    const QByteArray after = version(QStringLiteral("depois"));
    std::vector<std::pair<pid_t, int>> running;
    for (int lane = 0; lane < lanes; ++lane) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            close(report[0]);
            laneProcess(lane, dir.filePath(QStringLiteral("world-%1.sqlite").arg(lane)), before, after, report[1]);
        }
        close(report[1]);
        ASSERT_GE(pid, 0);
        running.emplace_back(pid, report[0]);
    }
    for (size_t lane = 0; lane < running.size(); ++lane) {
        const auto [pid, fd] = running[lane];
        std::string in;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            in.append(buffer, size_t(n));
        }
        close(fd);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lane " << lane << " ended abnormally";
        // Each failure of the lane, where it happened.
        std::vector<std::string> fields;
        for (size_t at = 0, end; (end = in.find('\0', at)) != std::string::npos; at = end + 1)
            fields.push_back(in.substr(at, end - at));
        for (size_t i = 0; i + 4 <= fields.size(); i += 4)
            ADD_FAILURE_AT(fields[i + 1].c_str(), std::stoi(fields[i + 2]))
                << "lane " << lane << (fields[i] == "F" ? " stopped: " : ": ") << fields[i + 3];
    }
}
