// A program killed in the middle of saving: the database it leaves behind
// opens with either the world it held before or the one being written,
// never with something in between or not at all.
#include "testing.h"

#include "world/database.h"

#include <QTemporaryDir>
#include <random>
#include <signal.h>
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
} // namespace

TEST(KilledCommit, TheDatabaseHoldsTheOldOrTheNewWorld)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/world.sqlite");
    const QByteArray before = version(QStringLiteral("antes"));
    const QByteArray after = version(QStringLiteral("depois"));
    {
        Database db(path);
        db.saveBytes(before);
    }
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> delay(0, 20000); // microseconds
    int sawBefore = 0, sawAfter = 0;
    for (int kill = 0; kill < 1000; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Saves the two versions in turn until killed.
            try {
                Database db(path);
                for (;;) {
                    db.saveBytes(after);
                    db.saveBytes(before);
                }
            } catch (...) {
            }
            _exit(3);
        }
        usleep(useconds_t(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped on its own at kill " << kill;

        Database db(path);
        World loaded;
        ASSERT_NO_THROW(loaded = db.load()) << "kill " << kill;
        const QByteArray stored = WorldCodec::encode(loaded);
        ASSERT_TRUE(stored == before || stored == after) << "kill " << kill;
        (stored == before ? sawBefore : sawAfter)++;
    }
    // The kills landed at different points of the writing.
    EXPECT_GT(sawBefore, 0);
    EXPECT_GT(sawAfter, 0);
}
