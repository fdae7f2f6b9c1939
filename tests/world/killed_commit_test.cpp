// A program killed in the middle of saving: the database it leaves behind
// opens with either the world it held before or the one being written,
// never with something in between or not at all.
#include "process.h"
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
// After every so many kills, a child that is killed only once it says its
// save is done: what it saved must be what the next one finds.
constexpr int settledEvery = 25;

void say(int fd, const std::string &line)
{
    for (size_t sent = 0; sent < line.size();) {
        const ssize_t n = write(fd, line.data() + sent, line.size() - sent);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            _exit(4);
        sent += size_t(n);
    }
}

// The next line the child at the other end of `fd` said, without its end;
// nothing when it ended first.
std::optional<std::string> hear(int fd)
{
    std::string line;
    for (;;) {
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return std::nullopt;
        if (c == '\n')
            return line;
        line += c;
    }
}

struct Versions {
    QByteArray before, after;
};

// A child opens the database as a restarted program would and says which
// world it holds ("antes", "depois", "outro", or "ilegível" and why), so
// that the lane itself never reads a document: it only forks, waits and
// kills, and stays small and quick to fork. Then it either saves the two
// versions in turn until killed, or (`settle`) saves the version it did not
// find once, says so and waits for the end.
[[noreturn]] void child(const QString &path, const Versions &v, bool settle, int fd)
{
    try {
        Database db(path);
        std::string found;
        QByteArray held;
        try {
            held = WorldCodec::encode(db.load());
            found = held == v.before ? "antes" : held == v.after ? "depois" : "outro";
        } catch (const std::exception &e) {
            found = std::string("ilegível: ") + e.what();
        }
        say(fd, found + '\n');
        if (settle) {
            db.saveBytes(held == v.before ? v.after : v.before);
            say(fd, "gravado\n");
            for (;;)
                pause();
        }
        say(fd, "a gravar\n");
        for (;;) {
            db.saveBytes(v.after);
            db.saveBytes(v.before);
        }
    } catch (...) {
    }
    _exit(3);
}

// A child and what it says, killed and reaped at the latest when this ends.
class Child {
public:
    Child(const QString &path, const Versions &v, bool settle)
    {
        int said[2];
        if (pipe(said) != 0)
            return;
        const pid_t lane = getpid();
        m_pid = fork();
        if (m_pid == 0) {
            dieWithParent(lane);
            close(said[0]);
            child(path, v, settle, said[1]);
        }
        close(said[1]);
        m_fd = said[0];
    }
    ~Child() { end(); }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return m_pid > 0; }
    std::optional<std::string> hear() const { return ::hear(m_fd); }
    // Kills the child; its wait status.
    int end()
    {
        int status = 0;
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        if (m_fd >= 0)
            close(m_fd);
        m_fd = -1;
        return status;
    }

private:
    pid_t m_pid = -1;
    int m_fd = -1;
};

// One lane: `killsPerLane` children saving the two versions in turn, each
// killed at a random point of its writing, and a settled one after every
// `settledEvery`. Each child first checks what the one before it left.
void runLane(int lane, const QString &path, const Versions &v)
{
    {
        Database db(path);
        db.saveBytes(v.before);
    }
    std::mt19937 random(20261214 + lane);
    std::uniform_int_distribution<int> delay(0, 20000); // microseconds
    // What the next child must find, and after what.
    std::string expected = "antes";
    std::string after = "the first save";
    bool eitherWorld = false;
    for (int kill = 0, round = 0; kill < killsPerLane; ++round) {
        const bool settling = round % (settledEvery + 1) == settledEvery;
        Child c(path, v, settling);
        ASSERT_TRUE(c.started());
        const std::optional<std::string> found = c.hear();
        ASSERT_TRUE(found) << "the child could not open the database, after " << after;
        if (eitherWorld)
            ASSERT_TRUE(*found == "antes" || *found == "depois") << *found << ", after " << after;
        else
            ASSERT_EQ(*found, expected) << "after " << after;
        if (settling) {
            const std::optional<std::string> saved = c.hear();
            c.end();
            ASSERT_EQ(saved, "gravado") << "the settled child did not save, after kill " << kill;
            expected = *found == "antes" ? "depois" : "antes";
            eitherWorld = false;
            after = "the settled save after kill " + std::to_string(kill);
            continue;
        }
        const bool writing = c.hear() == "a gravar";
        if (writing)
            usleep(useconds_t(delay(random)));
        const int status = c.end();
        ASSERT_TRUE(writing) << "the saving child stopped before writing at kill " << kill;
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own at kill " << kill;
        eitherWorld = true;
        after = "kill " + std::to_string(kill++);
    }
    // What the last kill left.
    Database db(path);
    QByteArray held;
    ASSERT_NO_THROW(held = WorldCodec::encode(db.load())) << "after " << after;
    EXPECT_TRUE(held == v.before || held == v.after) << "after " << after;
}

// Runs a lane in a child process; its failures come back, one record each
// (kind, file, line and message, each ended by a NUL), on `fd`.
[[noreturn]] void laneProcess(int lane, const QString &path, const Versions &v, int fd)
{
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter catcher(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
        try {
            runLane(lane, path, v);
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
        } catch (...) {
            ADD_FAILURE() << "an exception";
        }
    }
    std::string out;
    for (int i = 0; i < failures.size(); ++i) {
        const ::testing::TestPartResult &r = failures.GetTestPartResult(i);
        for (const std::string &field : {std::string(r.fatally_failed() ? "F" : "N"),
                                         std::string(r.file_name() ? r.file_name() : ""),
                                         std::to_string(r.line_number()), std::string(r.message())})
            out += field + '\0';
    }
    say(fd, out);
    _exit(0);
}

} // namespace

TEST(KilledCommit, TheDatabaseHoldsTheOldOrTheNewWorld)
{
    QTemporaryDir dir;
    const Versions v{version(QStringLiteral("antes")), version(QStringLiteral("depois"))};
    struct Lane {
        pid_t pid;
        int fd;
    };
    std::vector<Lane> running;
    for (int lane = 0; lane < lanes; ++lane) {
        int report[2];
        ASSERT_EQ(pipe(report), 0);
        const pid_t test = getpid();
        const pid_t pid = fork();
        if (pid == 0) {
            dieWithParent(test);
            close(report[0]);
            laneProcess(lane, dir.filePath(QStringLiteral("world-%1.sqlite").arg(lane)), v, report[1]);
        }
        close(report[1]);
        ASSERT_GE(pid, 0);
        running.push_back({pid, report[0]});
    }
    for (size_t lane = 0; lane < running.size(); ++lane) {
        std::string in;
        char buffer[4096];
        for (ssize_t n; (n = read(running[lane].fd, buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                break;
            in.append(buffer, size_t(n));
        }
        close(running[lane].fd);
        int status = 0;
        waitpid(running[lane].pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "lane " << lane << " ended abnormally";
        // Each failure of the lane, where it happened.
        std::vector<std::string> fields;
        for (size_t at = 0, stop; (stop = in.find('\0', at)) != std::string::npos; at = stop + 1)
            fields.push_back(in.substr(at, stop - at));
        for (size_t i = 0; i + 4 <= fields.size(); i += 4)
            ADD_FAILURE_AT(fields[i + 1].c_str(), std::stoi(fields[i + 2]))
                << "lane " << lane << (fields[i] == "F" ? " stopped: " : ": ") << fields[i + 3];
    }
}
