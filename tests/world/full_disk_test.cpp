// A full disk under the files the store writes outside SQLite (the backup a
// restore makes first, an exported copy) is told as the world's own save
// tells it, whether the disk refuses the first byte or takes part of the
// file and then nothing more; the row, the backups and the place of the
// export stay as they were, and no half-written file is left.
#include "faulty_folder.h"
#include "store_fixtures.h"
#include "testing.h"
#include "writes.h"

#include "world/store.h"
#include "world/world_codec.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <functional>

namespace {
// Every name in `folder` and below, to tell that nothing was left behind.
QStringList namesIn(const QString &folder)
{
    QStringList names;
    QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        names << name;
        if (QFileInfo(dir.filePath(name)).isDir())
            for (const QString &inner : namesIn(dir.filePath(name)))
                names << name + QLatin1Char('/') + inner;
    }
    return names;
}
} // namespace

TEST(FullDisk, TheRestoresBackupAndTheExportSayTheDiskIsFull)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Teravin-Beta"));
    const FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store(Store::Options{folder, &clock, nullptr});
    ASSERT_FALSE(store.error()) << store.error()->toStdString();
    ASSERT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Ana"); }));
    const QString copy = dir.filePath(QStringLiteral("copia.json"));
    store.exportWorld(copy);
    ASSERT_FALSE(store.error());
    // Both larger than the room a nearly full disk has left (4096 bytes),
    // so that each lands in part.
    ASSERT_GT(QFileInfo(copy).size(), 4096);
    ASSERT_GT(storedRow(folder).size(), 4096);

    // Where the backups go is there already: only a file may be left.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Backups")));

    const auto full = [](const QString &where) {
        return QRegularExpression(QStringLiteral("^O disco está cheio: não foi possível escrever o ficheiro «") + where +
                                  QStringLiteral("»\\. Liberta espaço e tenta de novo\\.$"));
    };
    struct Disk {
        const char *name;
        int mode;
    };
    struct Write {
        const char *name;
        std::function<void()> run;
        QRegularExpression told;
    };
    const QString exported = folder + QStringLiteral("/exportado.json");
    const Write writes[] = {
        {"the backup before a restore", [&] { restoreAndWait(store, copy); },
         full(QRegularExpression::escape(folder + QStringLiteral("/Backups/world-")) + QStringLiteral("[0-9A-F-]{36}\\.json"))},
        {"an export", [&] { store.exportWorld(exported); }, full(QRegularExpression::escape(exported))},
    };
    for (const Disk disk : {Disk{"full", FAULTY_FOLDER_FULL}, Disk{"nearly full", FAULTY_FOLDER_NEARLY_FULL}}) {
        for (const Write &write : writes) {
            SCOPED_TRACE(std::string(write.name) + " on a " + disk.name + " disk");
            store.clearError();
            const QByteArray row = storedRow(folder);
            const QStringList before = namesIn(folder);
            {
                FaultyFolder faulty(folder, disk.mode);
                write.run();
            }
            ASSERT_TRUE(store.error());
            EXPECT_TRUE(write.told.match(*store.error()).hasMatch()) << store.error()->toStdString();
            EXPECT_EQ(storedRow(folder), row);
            EXPECT_EQ(store.world().userName, QStringLiteral("Ana"));
            EXPECT_EQ(namesIn(folder), before);
        }
    }
}

// A restore whose backup lands but whose world the database cannot take on
// a full disk says so in Portuguese on every line, SQLite's detail
// included, and leaves the row and the world as they were.
TEST(FullDisk, ARestoreTheDatabaseCannotTakeIsToldInPortuguese)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("Teravin-Beta"));
    const FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store(Store::Options{folder, &clock, nullptr});
    ASSERT_FALSE(store.error()) << store.error()->toStdString();
    ASSERT_TRUE(committed(store, [](World &w) { w.userName = QStringLiteral("Ana"); }));
    // A copy much larger than the world stored, so the file must grow.
    World larger = store.world();
    larger.userName = QString(200'000, u'a');
    const QString copy = dir.filePath(QStringLiteral("copia.json"));
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(WorldCodec::encode(larger));
    }
    const QByteArray row = storedRow(folder);
    const QString world = folder + QStringLiteral("/world.sqlite");
    {
        // Only the database's file is on the full disk: the backup lands.
        FaultyFolder full(world, FAULTY_FOLDER_FULL);
        restoreAndWait(store, copy);
    }
    EXPECT_EQ(store.error(), QStringLiteral("O disco está cheio: não foi possível gravar o mundo. Liberta espaço e tenta de novo.\n"
                                            "Os dados estão em «%1» e as cópias de segurança na pasta «%2/Backups».\n"
                                            "Detalhe: a base de dados ou o disco estão cheios (código SQLite 13).")
                                 .arg(world, folder));
    EXPECT_EQ(storedRow(folder), row);
    EXPECT_EQ(store.world().userName, QStringLiteral("Ana"));
}
