/*
 * Runs Store against a real SQLite file in a temporary folder, through starts, commits, exports,
 * restores, quitting and being killed. A commit applies its change at once to a pending world and
 * says whether it was taken; the row is written later, and worldChanged follows once it is. So the
 * tests wait for the write before they compare the stored row with the encoded world. Holding the
 * database from a second connection, or feeding a restore through a pipe, stops the work halfway
 * so that the state in between can be checked.
 */
#include "process.h"
#include "store_fixtures.h"
#include "testing.h"
#include "writes.h"

#include "finance/book.h"
#include "world/campus.h"
#include "world/database.h"
#include "world/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <sqlite3.h>
#include <csignal>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

namespace {
// Keeps the worlds handed over, so a test can count them and look at the last. Reminders start
// switched off; a test turns them on by setting `on`.
class RecordingReminders : public ReminderScheduler {
public:
    bool switchedOn() const override { return on; }
    void schedule(const World &world) override { worlds.append(world); }
    bool on = false;
    QList<World> worlds;
};

// Puts bytes in the row without going through Store, so that a document the codec refuses can be
// planted. The folder has to exist before the database file can be created in it, and the
// connection closes on return, before a Store opens the same file.
void writeRow(const QString &folder, const QByteArray &bytes)
{
    QDir().mkpath(folder);
    Database db(folder + QStringLiteral("/world.sqlite"));
    db.saveBytes(bytes);
}

// Stores built from options() share one folder and one clock, so building a second after the first
// has gone plays a restart. The options carry the clock's address, so a store must not outlive the
// fixture.
struct Fixture : ::testing::Test {
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/Teravin-Beta"); }
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store::Options options(ReminderScheduler *r = nullptr) { return Store::Options{folder(), &clock, r}; }
};
} // namespace

using StoreTest = Fixture;

TEST_F(StoreTest, StartsSeedsBacksUpOnceAndWritesTheCheckpoint)
{
    {
        Store first(options());
        ASSERT_FALSE(first.error()) << first.error()->toStdString();
        EXPECT_TRUE(first.world().spaces);
        // A folder that was empty has nothing to archive: the first start seeds and saves, and
        // leaves both the backup and the checkpoint to the second start.
        EXPECT_TRUE(backups(folder()).isEmpty());
        EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("/teravin-rename-checkpoint")));
        EXPECT_EQ(storedRow(folder()), WorldCodec::encode(first.world()));
    }
    {
        Store second(options());
        ASSERT_FALSE(second.error());
        const QStringList files = backups(folder());
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^world-[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\.json$")).match(files.first()).hasMatch());
        QFile checkpoint(folder() + QStringLiteral("/teravin-rename-checkpoint"));
        ASSERT_TRUE(checkpoint.open(QIODevice::ReadOnly));
        const QByteArray text = checkpoint.readAll();
        // 54 bytes is the sentence alone; a newline at the end would already fail.
        EXPECT_EQ(text.size(), 54);
        EXPECT_EQ(text, QByteArray("Teravin 0.4: original data archived before first save."));
        EXPECT_EQ(checkpoint.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        QFile backup(folder() + QStringLiteral("/Backups/") + files.first());
        EXPECT_EQ(backup.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
        // For the folder, all the rights of group and others must be off. The execute right counts
        // too, since on a directory it is what lets someone enter it.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        EXPECT_EQ(QFileInfo(folder() + QStringLiteral("/Backups")).permissions() & others, QFileDevice::Permissions());
    }
    {
        // A later start adds no further backup; the count stays at one.
        Store third(options());
        EXPECT_EQ(backups(folder()).size(), 1);
    }
}

TEST_F(StoreTest, RunsCutOffByAStopFailAndTheirTasksGoBack)
{
    QUuid running, inReview, taskA, taskB;
    {
        Store store(options());
        ASSERT_TRUE(updated(store, [&](WorkspaceData &d) {
            WorkTask a(QStringLiteral("A"));
            a.status = WorkStatus::progress;
            WorkTask b(QStringLiteral("B"));
            b.status = WorkStatus::review;
            taskA = a.id;
            taskB = b.id;
            d.tasks = {a, b};
            AgentRun r1(a.id, newId(), QStringLiteral("m"), Instant{0});
            r1.state = RunState::running;
            AgentRun r2(b.id, newId(), QStringLiteral("m"), Instant{0});
            r2.state = RunState::review;
            running = r1.id;
            inReview = r2.id;
            d.runs = QList<AgentRun>{r1, r2};
        }));
    }
    // The clock moves between the two starts, so the finish time checked below can only be that of
    // the second start, which found the run cut off.
    clock.advance(3600);
    Store again(options());
    ASSERT_FALSE(again.error());
    const WorkspaceData d = again.world().workspace();
    ASSERT_EQ(d.runs->size(), 2);
    EXPECT_EQ(d.runs->at(0).state, RunState::failed);
    EXPECT_EQ(d.runs->at(0).error, QStringLiteral("A app encerrou durante a execução. Nenhuma ação externa foi realizada; podes tentar novamente."));
    EXPECT_EQ(d.runs->at(0).finished, clock.now());
    EXPECT_EQ(d.runs->at(1).state, RunState::review);
    EXPECT_EQ(d.tasks[0].status, WorkStatus::todo);
    EXPECT_EQ(d.tasks[1].status, WorkStatus::review);
}

TEST_F(StoreTest, AFailedChangeOrSaveLeavesWorldAndRowAsTheyWere)
{
    Store store(options());
    const QByteArray before = WorldCodec::encode(store.world());
    const QByteArray row = storedRow(folder());
    int published = 0;
    QObject::connect(&store, &Store::worldChanged, [&] { ++published; });

    // The body changes the name before it throws, so this also shows that the change was made on a
    // copy. A body that throws makes commit return false at once, with its message as the error.
    EXPECT_FALSE(store.commit([](World &w) {
        w.spaceName = QStringLiteral("mudado");
        throw WorkspaceError(QStringLiteral("Indica o nome."));
    }));
    EXPECT_EQ(store.error(), QStringLiteral("Indica o nome."));
    EXPECT_EQ(WorldCodec::encode(store.world()), before);
    EXPECT_EQ(storedRow(folder()), row);

    // Another connection holds the database: the save fails, and takes with
    // it the change made on top of the failed one while it was written, and
    // the success text given for them.
    DatabaseLock lock(folder());
    ASSERT_TRUE(lock.held());
    // Left empty at first, so that a callback that was not called differs from one told false.
    std::optional<bool> first, second;
    // True means that the change was taken, not that it is saved: the write is still to come and
    // will fail on the lock.
    EXPECT_TRUE(store.commit([](World &w) { w.spaceName = QStringLiteral("mudado"); }));
    store.whenWritten(nullptr, [&](bool written) { first = written; });
    EXPECT_TRUE(store.commit([](World &w) {
        EXPECT_EQ(w.spaceName, QStringLiteral("mudado"));
        w.userName = QStringLiteral("Por cima");
    }));
    store.whenWritten(nullptr, [&](bool written) { second = written; });
    store.setMessage(QStringLiteral("Guardado."));
    EXPECT_FALSE(store.message());
    drive::written(store);
    EXPECT_EQ(first, false);
    EXPECT_EQ(second, false);
    EXPECT_TRUE(store.error() && !store.error()->isEmpty());
    EXPECT_FALSE(store.message());
    lock.release();
    EXPECT_EQ(WorldCodec::encode(store.world()), before);
    EXPECT_EQ(storedRow(folder()), row);
    EXPECT_EQ(published, 0);
    // What comes next builds on the world as it was.
    store.clearError();
    // A body that changes nothing: it looks at the world it is given, which must not carry the
    // name from the failed write. It also leaves the row's text as it was, which the backup check
    // below relies on.
    EXPECT_TRUE(committed(store, [](World &w) { EXPECT_NE(w.spaceName, QStringLiteral("mudado")); }));
    EXPECT_EQ(published, 1);
    published = 0;

    // A restore now backs up the world as the row holds it, not the text
    // of the write that failed.
    store.clearError();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store.exportWorld(copy);
    const QStringList backupsBefore = backups(folder());
    restoreAndWait(store, copy);
    ASSERT_FALSE(store.error());
    // Taking the earlier names out leaves just the backup made by the restore.
    QStringList added = backups(folder());
    for (const QString &old : backupsBefore)
        added.removeOne(old);
    ASSERT_EQ(added.size(), 1);
    QFile backup(folder() + QStringLiteral("/Backups/") + added.first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    // `row` was read at the start and still matches, since the failed write never reached the file
    // and the commit after it changed nothing.
    EXPECT_EQ(backup.readAll(), row);
    published = 0;

    EXPECT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Ana"); }));
    EXPECT_EQ(published, 1);
    EXPECT_EQ(storedRow(folder()), WorldCodec::encode(store.world()));
}

// While another program holds the database the write waits on the store's
// writer: the event loop goes on turning, the change shows nowhere yet, and
// later changes build on it and wait their turn.
TEST_F(StoreTest, ChangesWaitForTheirWriteInOrderWhileTheWindowAnswers)
{
    Store store(options());
    QStringList published;
    QObject::connect(&store, &Store::worldChanged, [&] { published << store.world().userName.value_or(QString()); });
    QList<bool> saving;
    QObject::connect(&store, &Store::savingChanged, [&] { saving << store.saving(); });
    QList<int> outcomes;

    DatabaseLock lock(folder());
    ASSERT_TRUE(lock.held());
    EXPECT_TRUE(store.commit([](World &w) { w.userName = QStringLiteral("A"); }));
    EXPECT_TRUE(store.saving());
    // The numbers tell the callbacks apart: 1 and 2 in this order mean that both writes succeeded
    // and were reported in the order asked; a 0 would mean a failed write.
    store.whenWritten(nullptr, [&](bool written) { outcomes << (written ? 1 : 0); });
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    // A timer can only fire if the loop turns, so this fails if the commit or the wait for the
    // lock blocks the main thread.
    drive::until([&] { return ticked; }, 2000, "the event loop to turn while the row is written");
    EXPECT_TRUE(store.commit([](World &w) {
        EXPECT_EQ(w.userName, QStringLiteral("A"));
        w.userName = QStringLiteral("AB");
    }));
    // The name can be dereferenced because this body gets the pending world, where it is already
    // "AB"; the published world has no name yet.
    EXPECT_TRUE(store.commit([](World &w) { *w.userName += QLatin1Char('C'); }));
    store.whenWritten(nullptr, [&](bool written) { outcomes << (written ? 2 : 0); });
    store.setMessage(QStringLiteral("Guardado."));
    EXPECT_FALSE(store.message());
    EXPECT_FALSE(store.world().userName);
    EXPECT_TRUE(published.isEmpty());
    EXPECT_TRUE(outcomes.isEmpty());
    lock.release();

    drive::written(store);
    EXPECT_FALSE(store.error());
    // Published in the order taken; those that waited together are
    // written together.
    ASSERT_FALSE(published.isEmpty());
    EXPECT_EQ(published.last(), QStringLiteral("ABC"));
    // Either the writer took "A" alone and the other two were written after it, or all three went
    // together. "AB" cannot come first, as it waited together with "ABC".
    EXPECT_TRUE(published.first() == QStringLiteral("A") || published.first() == QStringLiteral("ABC"));
    EXPECT_EQ(outcomes, QList<int>({1, 2}));
    // Saving covers the whole burst: it goes on with the first change and off after the last
    // write, not once for each write.
    EXPECT_EQ(saving, QList<bool>({true, false}));
    EXPECT_EQ(store.message(), QStringLiteral("Guardado."));
    EXPECT_EQ(storedRow(folder()), WorldCodec::encode(store.world()));
    // Nothing waits: asked now, the answer comes at once.
    bool now = false;
    // The callback has to run inside this call, since the next line reads the result without
    // turning the event loop.
    store.whenWritten(nullptr, [&](bool written) { now = written; });
    EXPECT_TRUE(now);
}

// Quitting while a write waits for the database: the store goes only once
// that change and the one taken after it are in the row.
TEST_F(StoreTest, AStoreThatGoesFinishesTheWritesUnderWay)
{
    // Held by pointer so that the test chooses the moment the store goes, with a write still stuck
    // on the lock.
    auto store = std::make_unique<Store>(options());
    DatabaseLock lock(folder());
    ASSERT_TRUE(lock.held());
    ASSERT_TRUE(store->commit([](World &w) { w.userName = QStringLiteral("Antes"); }));
    // The writer has taken that one and waits for the database; the next
    // waits its turn.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(store->commit([](World &w) { w.userName = QStringLiteral("Antes de sair"); }));
    endWhileHeld(store, lock);
    // This name comes from the second change, so finding it shows that the write still waiting its
    // turn was finished too, not just the one under way.
    EXPECT_EQ(WorldCodec::decode(storedRow(folder())).userName, QStringLiteral("Antes de sair"));
}

TEST_F(StoreTest, RemindersFollowCommitsAndRestoresOnlyWhenSwitchedOn)
{
    RecordingReminders reminders;
    Store store(options(&reminders));
    // The scheduler is switched off here: the commit is written and published, yet nothing may be
    // handed over.
    store.commit([](World &w) { w.userName = QStringLiteral("A"); });
    drive::written(store);
    QCoreApplication::processEvents();
    EXPECT_TRUE(reminders.worlds.isEmpty());

    reminders.on = true;
    // Handed over only after the commit has published.
    std::optional<qsizetype> scheduledWhenPublished;
    // Notes how many worlds had been handed over at the moment of publishing. It must be 0, and
    // being optional it also tells that the signal came at all.
    const auto seen = QObject::connect(&store, &Store::worldChanged, [&] { scheduledWhenPublished = reminders.worlds.size(); });
    store.commit([](World &w) { w.userName = QStringLiteral("B"); });
    EXPECT_TRUE(reminders.worlds.isEmpty());
    drive::written(store);
    QObject::disconnect(seen);
    EXPECT_EQ(scheduledWhenPublished, 0);
    // The hand-over comes after publishing and may still be queued, so the loop turns before the
    // count.
    QCoreApplication::processEvents();
    ASSERT_EQ(reminders.worlds.size(), 1);
    EXPECT_EQ(reminders.worlds.first().userName, QStringLiteral("B"));

    store.commit([](World &) { throw WorkspaceError(QStringLiteral("não")); });
    QCoreApplication::processEvents();
    EXPECT_EQ(reminders.worlds.size(), 1);

    store.clearError();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store.exportWorld(copy);
    store.commit([](World &w) { w.userName = QStringLiteral("C"); });
    drive::written(store);
    QCoreApplication::processEvents();
    restoreAndWait(store, copy);
    QCoreApplication::processEvents();
    // Three hand-overs: the commit of "B", the commit of "C" and the restore. The failed commit
    // added none. The copy was exported while the name was "B", so the restored world carries that
    // name again.
    ASSERT_EQ(reminders.worlds.size(), 3);
    EXPECT_EQ(reminders.worlds.last().userName, QStringLiteral("B"));
    EXPECT_EQ(store.world().userName, QStringLiteral("B"));
}

TEST_F(StoreTest, ExportAndRestoreGuardTheWorld)
{
    Store store(options());
    const QString copy = dir.path() + QStringLiteral("/Teravin-campus.json");
    store.exportWorld(copy);
    ASSERT_FALSE(store.error());
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pretty = file.readAll();
    // A line break shows that the export is the indented form. The row holds the compact one, so
    // the two are compared by decoding the export and encoding it again.
    EXPECT_TRUE(pretty.contains('\n'));
    EXPECT_EQ(WorldCodec::encode(WorldCodec::decode(pretty)), WorldCodec::encode(store.world()));

    // A copy whose plan is 25 cells wide is refused before any backup.
    World bad = WorldCodec::decode(pretty);
    (*bad.spaces)[0].studio.width = 25;
    const QString badPath = dir.path() + QStringLiteral("/bad.json");
    QFile out(badPath);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(WorldCodec::encode(bad, true));
    // Closed before the restore, so that the bytes are out of QFile's buffer and the store reads
    // the whole copy.
    out.close();
    const QByteArray before = WorldCodec::encode(store.world());
    const qsizetype backupsBefore = backups(folder()).size();
    restoreAndWait(store, badPath);
    EXPECT_EQ(store.error(), QStringLiteral("A cópia contém uma planta ou identificação de espaço inválida."));
    EXPECT_EQ(WorldCodec::encode(store.world()), before);
    EXPECT_EQ(backups(folder()).size(), backupsBefore);

    // The counterpart of the refusal: a valid copy does go through and adds exactly one backup.
    restoreAndWait(store, copy);
    EXPECT_EQ(backups(folder()).size(), backupsBefore + 1);
}

TEST_F(StoreTest, AnUnreadableRowIsNeverOverwritten)
{
    // A good database with well-formed JSON that lacks a required field: the fault lies in the
    // document, not in the file.
    writeRow(folder(), R"({"room":"x"})");
    Store store(options());
    ASSERT_TRUE(store.error());
    EXPECT_TRUE(store.error()->contains(QStringLiteral("furniture"))) << store.error()->toStdString();
    // The store must not seed here, as it does in an empty folder: a seeded world would be one
    // save away from replacing the row.
    EXPECT_FALSE(store.world().spaces);
    EXPECT_FALSE(store.commit([](World &w) { w.userName = QStringLiteral("x"); }));
    // Every refused change still says why the world could not be read.
    EXPECT_EQ(store.error(), QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.\n"
                                            "Motivo: O mundo guardado não pode ser lido. Falta um campo obrigatório (em furniture).\n"
                                            "Os dados estão em «%1/world.sqlite» e as cópias de segurança na pasta «%1/Backups».")
                                 .arg(folder()));
    const QString exported = dir.path() + QStringLiteral("/export.json");
    store.exportWorld(exported);
    EXPECT_FALSE(QFile::exists(exported));
    // Compared as raw bytes: neither the start nor the refused commit nor the export may have
    // rewritten the row.
    EXPECT_EQ(storedRow(folder()), QByteArray(R"({"room":"x"})"));
}

// A child takes change after change without waiting, as fast as it can,
// and tells each world it publishes; killed at any moment, it leaves a row
// that reads whole and holds at least every change it had published.
TEST_F(StoreTest, KillingTheProcessMidStreamKeepsEveryPublishedChange)
{
    { Store seed(options()); }
    // A fixed seed gives the same delays in each run, though where a kill lands in the child's
    // work still depends on timing.
    std::mt19937 random(7);
    for (int round = 0; round < 25; ++round) {
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        // Taken before the fork, since in the child getpid() would give the child's own id.
        const pid_t parent = getpid();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            dieWithParent(parent);
            close(told[0]);
            Store store(options());
            // Tells each published world through a plain write with no buffer of its own, so a
            // line already told stays in the pipe when the child is killed. _exit leaves without
            // the destructors, which would otherwise remove the temporary folder the parent still
            // uses.
            QObject::connect(&store, &Store::worldChanged, [&] {
                const QByteArray line = store.world().userName.value_or(QString()).toUtf8() + '\n';
                if (write(told[1], line.constData(), size_t(line.size())) != line.size())
                    _exit(2);
            });
            // Has no end of its own: the child leaves this loop by being killed or through _exit,
            // so it never runs on into the parent's part of the test.
            for (int i = 1;; ++i) {
                store.commit([&](World &w) {
                    WorkspaceData d = w.workspace();
                    for (int k = 0; k < 50; ++k)
                        d.tasks.append(WorkTask(QStringLiteral("Tarefa %1.%2.%3").arg(round).arg(i).arg(k)));
                    // Keeps the document from growing without end: each change adds 50 tasks, and
                    // once there are more than 3000 the oldest 2000 go, so 3050 become 1050.
                    if (d.tasks.size() > 3000)
                        d.tasks.remove(0, 2000);
                    w.work = d;
                    // Marks the world with round and change, such as "3.17", so that the parent
                    // can tell how far the child had got.
                    w.userName = QStringLiteral("%1.%2").arg(round).arg(i);
                });
                // What the writer has done is published here.
                QCoreApplication::sendPostedEvents();
            }
        }
        // The parent must give up its own writing end, or the read loop after the kill would wait
        // forever for an end of file.
        close(told[1]);
        // Killed once it has published a change of this round, at a moment
        // of chance after.
        QByteArray heard;
        char c = 0;
        // Stops at the first whole line, or when the child ends without telling one; the check on
        // the first line then reports that round.
        while (!heard.contains('\n') && read(told[0], &c, 1) == 1)
            heard += c;
        // Up to 39,999 microseconds, so the kill can fall before, during or after a later write.
        usleep(useconds_t(random() % 40000));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        // The child may have told more between the first line and the kill. What is left in the
        // pipe is read to its end, as the last line sets what the row must hold.
        while (read(told[0], &c, 1) == 1)
            heard += c;
        close(told[0]);
        const QList<QByteArray> lines = heard.trimmed().split('\n');
        ASSERT_TRUE(lines.first().startsWith(QByteArray(QByteArray::number(round) + '.'))) << "round " << round << ": nothing published";
        // The part after the dot is the change's number: "3.17" gives 17.
        const int lastPublished = lines.last().mid(lines.last().indexOf('.') + 1).toInt();
        const QByteArray row = storedRow(folder());
        ASSERT_FALSE(row.isEmpty()) << "round " << round;
        World stored;
        ASSERT_NO_THROW(stored = WorldCodec::decode(row)) << "round " << round;
        const QString mark = stored.userName.value_or(QString());
        ASSERT_TRUE(mark.startsWith(QString::number(round) + QLatin1Char('.'))) << mark.toStdString();
        // The row may be ahead of what was told, because the kill can fall between the write and
        // its publishing. With 17 told, a row at 17 or 18 is right and one at 16 has lost a
        // change.
        EXPECT_GE(mark.mid(mark.indexOf(QLatin1Char('.')) + 1).toInt(), lastPublished)
            << "round " << round << ": a change shown as published is not in the row";
    }
    Store after(options());
    EXPECT_FALSE(after.error());
}

TEST_F(StoreTest, AFileThatIsNoDatabaseIsNeitherExportedNorBackedUp)
{
    QDir().mkpath(folder());
    const QByteArray junk(4096, 'x');
    const auto writeFile = [](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    writeFile(folder() + QStringLiteral("/world.sqlite"), junk);
    Store store(options());
    ASSERT_TRUE(store.error() && store.error()->endsWith(QStringLiteral("\nDetalhe: o ficheiro não é uma base de dados (código SQLite 26).")));
    // Kept before the error is cleared: the refused restore must give this same text as its
    // reason.
    const QString why = *store.error();

    // The never-loaded empty world must not replace the file the user picks.
    const QString target = dir.path() + QStringLiteral("/copia-boa.json");
    const QByteArray good = WorldCodec::encode(ProductSeed::world(), true);
    // The target already holds a good export, so a refusal that came after opening the file for
    // writing would show as lost bytes.
    writeFile(target, good);
    store.exportWorld(target);
    EXPECT_EQ(store.error(), QStringLiteral("O mundo guardado não pôde ser lido; a exportação foi recusada para não substituir uma cópia boa."));
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), good);

    // A restore that cannot be saved fails before it backs anything up.
    store.clearError();
    restoreAndWait(store, target);
    EXPECT_EQ(store.error(), QStringLiteral("Não foi possível gravar o mundo: a base de dados não está disponível.\n"
                                            "Motivo: ") + why);
    EXPECT_TRUE(backups(folder()).isEmpty());
    EXPECT_FALSE(store.world().spaces);
    QFile stored(folder() + QStringLiteral("/world.sqlite"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The foreign file itself must also be left byte for byte, and not be replaced by a new
    // database.
    EXPECT_EQ(stored.readAll(), junk);
}


TEST_F(StoreTest, ARestoreRunsOffTheMainThreadAndRefusesChangesMeanwhile)
{
    Store store(options());
    store.clearError();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store.exportWorld(copy);
    // Made after the export, so the copy has no user name and the current world has one; that
    // tells the two apart below.
    ASSERT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Depois da cópia"); }));
    const QByteArray row = storedRow(folder());
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Reading from this path waits until the bytes are sent, which holds the restore in its first
    // step for as long as the checks need.
    const PipedCopy piped(dir.path());
    QStringList progress;
    // The "-" stands for no progress text, so the list also shows when the text was cleared.
    QObject::connect(&store, &Store::progressChanged, [&] { progress << store.progress().value_or(QStringLiteral("-")); });
    int published = 0, finished = 0;
    QObject::connect(&store, &Store::worldChanged, [&] { ++published; });
    QObject::connect(&store, &Store::restoreFinished, [&] { ++finished; });

    store.restoreWorld(piped.path);
    // The call returns at once; the event loop goes on turning.
    EXPECT_TRUE(store.restoring());
    EXPECT_EQ(store.progress(), QStringLiteral("A repor a cópia do campus: a ler o ficheiro…"));
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    drive::until([&] { return ticked; }, 5000, "the event loop to turn during the restore");
    // A change now would be lost to the restore and missing from its backup.
    EXPECT_FALSE(store.commit([](World &w) { w.userName = QStringLiteral("Perdido"); }));
    EXPECT_EQ(store.error(), QStringLiteral("A cópia do campus está a ser reposta: tenta de novo quando a reposição terminar."));
    store.clearError();
    // A second restore gets a refusal of its own and must not disturb the first, which goes on to
    // finish below.
    store.restoreWorld(copy);
    EXPECT_EQ(store.error(), QStringLiteral("Já está a ser reposta uma cópia do campus: aguarda que termine."));
    store.clearError();
    EXPECT_EQ(store.world().userName, QStringLiteral("Depois da cópia"));
    EXPECT_EQ(storedRow(folder()), row);
    EXPECT_EQ(published, 0);

    piped.send(bytes);
    drive::until([&] { return !store.restoring(); }, 30000, "the restore to end");
    EXPECT_FALSE(store.error());
    EXPECT_FALSE(store.progress());
    EXPECT_EQ(published, 1);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(store.world().userName);
    EXPECT_EQ(storedRow(folder()), WorldCodec::encode(store.world()));
    // This is the folder's first start, which makes no backup, so the one found here is the
    // restore's.
    ASSERT_EQ(backups(folder()).size(), 1);
    // The backup is the world replaced, as its row held it.
    QFile backup(folder() + QStringLiteral("/Backups/") + backups(folder()).first());
    ASSERT_TRUE(backup.open(QIODevice::ReadOnly));
    EXPECT_EQ(backup.readAll(), row);
    // The whole sequence in order. The refused commit and the refused second restore add no step,
    // and the text is cleared at the end.
    EXPECT_EQ(progress, QStringList({QStringLiteral("A repor a cópia do campus: a ler o ficheiro…"),
                                     QStringLiteral("A repor a cópia do campus: a verificar a cópia…"),
                                     QStringLiteral("A repor a cópia do campus: a guardar uma cópia de segurança do mundo atual…"),
                                     QStringLiteral("A repor a cópia do campus: a preparar o mundo reposto…"),
                                     QStringLiteral("A repor a cópia do campus: a gravar…"), QStringLiteral("-")}));
    // Changes are taken again, and saved on top of the restored world.
    EXPECT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Outra vez"); }));
    EXPECT_EQ(storedRow(folder()), WorldCodec::encode(store.world()));
}

// The row is written on the worker too: while another program holds the
// database the write waits there, and the window goes on answering.
TEST_F(StoreTest, ARestoreWritesTheRowOffTheMainThread)
{
    Store store(options());
    store.clearError();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store.exportWorld(copy);
    ASSERT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Depois da cópia"); }));
    const QByteArray row = storedRow(folder());
    const QString saving = QStringLiteral("A repor a cópia do campus: a gravar…");
    int published = 0;
    QObject::connect(&store, &Store::worldChanged, [&] { ++published; });

    // Taken after the export and the commit, which need the database free. It stops the restore at
    // its last step, the write of the row.
    DatabaseLock lock(folder());
    ASSERT_TRUE(lock.held());
    store.restoreWorld(copy);
    // Waits for the text of the writing step, so that the checks below look at the write and not
    // at the reading or the backup before it.
    drive::until([&] { return store.progress() == saving; }, 20000, "the restore to write the row");
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    drive::until([&] { return ticked; }, 2000, "the event loop to turn while the row is written");
    EXPECT_TRUE(store.restoring());
    EXPECT_EQ(store.progress(), saving);
    // Until the row is written the old world stays on show, although the restored one is ready.
    EXPECT_EQ(store.world().userName, QStringLiteral("Depois da cópia"));
    EXPECT_EQ(published, 0);
    lock.release();

    drive::until([&] { return !store.restoring(); }, 30000, "the restore to end");
    EXPECT_FALSE(store.error());
    EXPECT_EQ(published, 1);
    EXPECT_FALSE(store.world().userName);
    EXPECT_NE(storedRow(folder()), row);
    EXPECT_EQ(storedRow(folder()), WorldCodec::encode(store.world()));
    // The next save goes on from the restored world.
    EXPECT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Outra vez"); }));
    EXPECT_EQ(storedRow(folder()), WorldCodec::encode(store.world()));
}

// Quitting while the worker writes the row takes the write back.
TEST_F(StoreTest, AStoreThatGoesWhileTheRowIsWrittenLeavesItAsItWas)
{
    auto store = std::make_unique<Store>(options());
    store->clearError();
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store->exportWorld(copy);
    ASSERT_TRUE(committed(*store, [](World &w) { w.userName = QStringLiteral("Depois da cópia"); }));
    const QByteArray row = storedRow(folder());

    DatabaseLock lock(folder());
    ASSERT_TRUE(lock.held());
    store->restoreWorld(copy);
    drive::until([&] { return store->progress() == QStringLiteral("A repor a cópia do campus: a gravar…"); }, 20000,
                 "the restore to write the row");
    // The other program lets go only once the program is quitting.
    endWhileHeld(store, lock);

    // Unlike a commit, which is finished when the store goes, a restore still being written is
    // dropped and the row keeps the world from before it.
    EXPECT_EQ(storedRow(folder()), row);
    Store again(options());
    EXPECT_FALSE(again.error());
    EXPECT_EQ(again.world().userName, QStringLiteral("Depois da cópia"));
}

TEST_F(StoreTest, AStoreThatGoesDuringARestoreLeavesTheRowAndNoHalfWrittenFile)
{
    auto store = std::make_unique<Store>(options());
    const QString copy = dir.path() + QStringLiteral("/copia.json");
    store->exportWorld(copy);
    QFile file(copy);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const QByteArray row = storedRow(folder());
    const PipedCopy piped(dir.path());
    store->restoreWorld(piped.path);
    ASSERT_TRUE(store->restoring());

    // The copy arrives only once the program is quitting.
    std::atomic<bool> quitting{false};
    // Sends from another thread because the main one is busy destroying the store. The pause after
    // the flag gives that time to begin before the bytes arrive.
    std::thread sender([&] {
        while (!quitting)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        piped.send(bytes);
    });
    // Set before the reset: the sender waits for the flag, and the store may in turn be waiting
    // for the sender's bytes.
    quitting = true;
    store.reset();
    // Joined before the checks, and before the flag and the bytes it uses by reference go out of
    // scope.
    sender.join();

    EXPECT_EQ(storedRow(folder()), row);
    // Hidden files are listed too, so a temporary file left by a backup cut short would be found.
    EXPECT_TRUE(QDir(folder() + QStringLiteral("/Backups")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The next start finds the world as it was.
    Store again(options());
    EXPECT_FALSE(again.error());
}

// The finance book is shared by the published world and a commit's copy
// of it: a change that edits the book and then fails leaves the published
// book, and a copy read before, as they were.
TEST_F(StoreTest, AFailedChangeOfTheFinanceBookLeavesThePublishedBookAsItWas)
{
    Store store(options());
    ASSERT_TRUE(store.world().activeSpaceID);
    const QUuid space = *store.world().activeSpaceID;
    const FinanceEntry rent(QStringLiteral("Renda"), 50000, FinanceKind::expense, Instant{0});
    ASSERT_TRUE(store.commit([&](World &w) {
        w.editWorkspace(space, [&](WorkspaceData &d) { FinanceBook::editFinance(d, [&](FinanceData &f) { f.entries = {rent}; }); });
    }));
    drive::written(store);
    // A copy taken before the failing change; it shares its finance book with the published world,
    // which the last check relies on.
    const WorkspaceData before = store.world().workspace();
    ASSERT_TRUE(before.finance);
    const QByteArray published = WorldCodec::encode(store.world());

    EXPECT_FALSE(store.commit([&](World &w) {
        w.editWorkspace(space, [](WorkspaceData &d) {
            // edit() must detach the book before handing it out for writing, or the new title
            // would reach the published world and the copy through the book they share.
            d.finance.edit().entries.first().title = QStringLiteral("mudada");
            // Flips the value instead of setting one, so the change is real whatever the book
            // held.
            d.finance.edit().showOnDashboard = !d.finance->showOnDashboard;
        });
        throw WorkspaceError(QStringLiteral("Indica o valor."));
    }));
    drive::written(store);
    EXPECT_EQ(WorldCodec::encode(store.world()), published);
    EXPECT_EQ(store.world().workspace().finance->entries.first().title, QStringLiteral("Renda"));
    EXPECT_EQ(before.finance->entries.first().title, QStringLiteral("Renda"));
    // Compares addresses, not contents: both still point to the very same book, so the failed
    // change did not even swap it for an equal one.
    EXPECT_EQ(&*store.world().workspace().finance, &*before.finance);
}
