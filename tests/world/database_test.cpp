#include "campus_fixtures.h"

#include "world/campus.h"
#include "world/database.h"
#include "world/world_codec.h"
#include "core/product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <algorithm>

using fixtures::doc;

namespace {
// A second connection for looking at the file from outside.
class Raw {
public:
    explicit Raw(const QString &path) { sqlite3_open(QFile::encodeName(path).constData(), &m_db); }
    ~Raw() { sqlite3_close(m_db); }
    QStringList column(const char *sql)
    {
        QStringList out;
        sqlite3_stmt *st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr), SQLITE_OK) << sql;
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        return out;
    }
    void exec(const char *sql) { ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

private:
    sqlite3 *m_db = nullptr;
};

unsigned mode(const QString &path)
{
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 0777;
}

struct DatabaseFile : ::testing::Test {
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("world.sqlite")); }
};

// Points the user's data location at a temporary folder for one test.
struct DataHome : ::testing::Test {
    QTemporaryDir home;
    bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    QByteArray saved = qgetenv("XDG_DATA_HOME");
    void SetUp() override { qputenv("XDG_DATA_HOME", QFile::encodeName(home.path())); }
    void TearDown() override
    {
        if (wasSet)
            qputenv("XDG_DATA_HOME", saved);
        else
            qunsetenv("XDG_DATA_HOME");
    }
};
} // namespace

TEST(ProductConstants, NamesAndKeys)
{
    EXPECT_EQ(Product::name(), QStringLiteral("Teravin Beta"));
    EXPECT_EQ(Product::storage(), QStringLiteral("Teravin-Beta"));
}

TEST_F(DatabaseFile, ANewFileHasTheTableAndNoWorld)
{
    Database db(path());
    EXPECT_EQ(doc(db.load()), doc(World()));
    EXPECT_FALSE(db.hasSavedWorld());

    Raw raw(path());
    EXPECT_EQ(raw.column("SELECT name FROM sqlite_master"), QStringList{"world"});
    EXPECT_EQ(raw.column("SELECT sql FROM sqlite_master"),
              QStringList{"CREATE TABLE world (id INTEGER PRIMARY KEY CHECK(id=1), data BLOB NOT NULL)"});
}

TEST_F(DatabaseFile, EverySaveReplacesTheOneRow)
{
    World first = ProductSeed::world();
    // Quotes and SQL in the data reach the row only as bound bytes.
    first.spaceName = QStringLiteral("Sala'); DROP TABLE world; --");
    World second = ProductSeed::world();
    second.userName = QStringLiteral("Ana \"Rita\" O'Neil");
    {
        Database db(path());
        db.save(first);
        EXPECT_FALSE(db.hasSavedWorld()); // only load() sets it
        EXPECT_EQ(doc(db.load()), doc(first));
        EXPECT_TRUE(db.hasSavedWorld());
        db.save(second);
        db.save(second);
    }
    Raw raw(path());
    EXPECT_EQ(raw.column("SELECT count(*) FROM world"), QStringList{"1"});
    EXPECT_EQ(raw.column("SELECT id FROM world"), QStringList{"1"});
    EXPECT_EQ(raw.column("SELECT typeof(data) FROM world"), QStringList{"blob"});

    Database reopened(path());
    EXPECT_EQ(doc(reopened.load()), doc(second));
    EXPECT_TRUE(reopened.hasSavedWorld());
}

// The file holds one world, not two: a row replaced by a larger or a
// smaller one takes the pages the old one had.
TEST_F(DatabaseFile, ARowReplacedByOneOfAnotherSizeLeavesTheFileAsLargeAsOne)
{
    const auto worldOf = [](int tasks) {
        World w = ProductSeed::world();
        WorkspaceData d;
        for (int i = 0; i < tasks; ++i)
            d.tasks.append(WorkTask(QStringLiteral("Tarefa %1 com um título de comprimento razoável").arg(i)));
        w.work = d;
        return w;
    };
    Database db(path());
    qsizetype largest = 0;
    for (const int tasks : {20000, 19990, 20010, 20000, 5000}) {
        const World w = worldOf(tasks);
        db.save(w);
        largest = std::max(largest, WorldCodec::encode(w).size());
        EXPECT_LT(QFileInfo(path()).size(), largest + largest / 5) << tasks << " tasks";
    }
    EXPECT_EQ(Database(path()).load().workspace().tasks.size(), 5000);
}

// SQLite copies a row into a record as large as the row before it writes
// it. glibc gives a block that large fresh pages each time: one past 32 MB
// always, and on the store's writer thread one of 22 MB too (its arena makes
// a heap for it and unmaps the heap when the block goes). Touching them
// afresh cost a fifth of each save; the copy goes into the memory the last
// save's copy used.
TEST_F(DatabaseFile, ASaveCopiesTheRowIntoMemoryTheLastSaveUsed)
{
    constexpr qsizetype rowBytes = 40 << 20;
    const auto faultsSoFar = [] {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage.ru_minflt;
    };
    Database db(path());
    // Rows of alternating sizes, as changes make them: each replaces the
    // last, not in place.
    long faults = 0;
    for (const qsizetype size : {rowBytes, rowBytes + 3, rowBytes - 2, rowBytes + 1}) {
        const QByteArray row(size, 'x');
        const long before = faultsSoFar();
        db.saveBytes(row);
        faults = faultsSoFar() - before;
    }
    EXPECT_LT(faults, rowBytes / 4096 / 8) << "pages of the row touched afresh by the last save";
    EXPECT_EQ(Raw(path()).column("SELECT length(data) FROM world"), QStringList{QString::number(rowBytes + 1)});
}

TEST_F(DatabaseFile, RowsThatAreNoWorldAreReported)
{
    {
        Database db(path());
        db.saveBytes(doc(World()));
    }
    struct Row {
        const char *name;
        const char *update;
        bool decodeError;
        QString message;
    };
    const Row rows[] = {
        {"empty bytes", "UPDATE world SET data=x''", false,
         QStringLiteral("O mundo guardado na base de dados está vazio e não pode ser lido.\nOs dados estão em «%1» "
                        "e as cópias de segurança na pasta «%2/Backups».").arg(path(), dir.path())},
        {"an object that is not a world", "UPDATE world SET data=CAST('{}' AS BLOB)", true, {}},
        {"not JSON", "UPDATE world SET data=CAST('mundo' AS BLOB)", true, {}},
    };
    for (const Row &r : rows) {
        Raw(path()).exec(r.update);
        Database db(path());
        if (r.decodeError)
            EXPECT_THROW(db.load(), json::DecodeError) << r.name;
        else
            EXPECT_EQ(refusal([&] { db.load(); }), r.message) << r.name;
        // The row exists, so the store must never save over it.
        EXPECT_TRUE(db.hasSavedWorld()) << r.name;
    }
}

TEST_F(DatabaseFile, ARowStoredAsTextIsReadLikeBytes)
{
    World w;
    w.userName = QStringLiteral("Ana Lúcia");
    {
        Database db(path());
        db.save(w);
    }
    Raw(path()).exec("UPDATE world SET data=CAST(data AS TEXT)");
    EXPECT_EQ(Raw(path()).column("SELECT typeof(data) FROM world"), QStringList{"text"});
    Database db(path());
    EXPECT_EQ(doc(db.load()), doc(w));
}

TEST_F(DatabaseFile, RefusedSavesKeepTheStoredRow)
{
    Database db(path());
    World w;
    w.spaceName = QStringLiteral("Guardada");
    db.save(w);
    EXPECT_EQ(refusal([&] { db.saveBytes(QByteArray()); }),
              QStringLiteral("Não foi possível gravar o mundo: o documento está vazio."));

    Raw(path()).exec("DROP TABLE world");
    const QString told = QStringLiteral("A base de dados do mundo deu um erro.\n") + db.whereText() +
                         QStringLiteral("\nDetalhe: erro na instrução SQL ou na estrutura da base de dados (código SQLite 1).");
    EXPECT_EQ(refusal([&] { db.save(w); }), told);
    EXPECT_EQ(refusal([&] { db.load(); }), told);
}

TEST_F(DatabaseFile, OpeningFailuresSayWhereTheDataIsAndWhatSQLiteReported)
{
    const QString missing = dir.filePath(QStringLiteral("nao-existe/world.sqlite"));
    EXPECT_EQ(refusal([&] { Database db(missing); }),
              QStringLiteral("Não foi possível abrir o ficheiro do mundo: a pasta não existe, o acesso foi recusado "
                             "ou o ficheiro não pode ser criado.\nOs dados estão em «%1» e as cópias de segurança "
                             "na pasta «%2/nao-existe/Backups».\nDetalhe: não foi possível abrir o ficheiro "
                             "da base de dados (código SQLite 14).")
                  .arg(missing, dir.path()));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("nao-existe"))));

    QFile junk(path());
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    EXPECT_TRUE(refusal([&] { Database db(path()); }).endsWith(QStringLiteral("\nDetalhe: o ficheiro não é uma base de dados (código SQLite 26).")));
}

TEST_F(DataHome, TheDataFolderIsMadeOwnerOnly)
{
    const QString folder = home.filePath(QStringLiteral("Teravin-Beta"));
    EXPECT_EQ(Product::baseDir(), folder);
    {
        Database db;
        db.save(World());
        EXPECT_EQ(db.path(), folder + QStringLiteral("/world.sqlite"));
        EXPECT_EQ(QFileInfo(db.path()).absolutePath(), Product::baseDir());
    }
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder + QStringLiteral("/world.sqlite")), 0600u);

    // Rights left wider by an older version are narrowed on the next start.
    QFile::setPermissions(folder, QFileDevice::Permissions(0x7755));
    QFile::setPermissions(folder + QStringLiteral("/world.sqlite"), QFileDevice::Permissions(0x6644));
    ASSERT_EQ(mode(folder), 0755u);
    Database again;
    EXPECT_EQ(mode(folder), 0700u);
    EXPECT_EQ(mode(folder + QStringLiteral("/world.sqlite")), 0600u);
    EXPECT_TRUE(again.load().spaceName == QStringLiteral("Sala de reuniões"));
}

TEST_F(DataHome, TheProductFolderIsMadeAlsoWhenNamedInThePath)
{
    // The store names its file explicitly inside the product's folder.
    ASSERT_TRUE(QDir(home.path()).removeRecursively());
    Database db(Product::baseDir() + QStringLiteral("/world.sqlite"));
    EXPECT_EQ(mode(Product::baseDir()), 0700u);
    EXPECT_EQ(mode(db.path()), 0600u);
}

// A replacement written for a restore is kept only if it is still wanted
// once written: otherwise the row stays as it was.
TEST_F(DatabaseFile, AReplacementNoLongerWantedLeavesTheRow)
{
    Database db(path());
    World kept, replacement;
    kept.spaceName = QStringLiteral("Guardada");
    replacement.spaceName = QStringLiteral("Reposta");
    db.save(kept);
    bool asked = false;
    EXPECT_FALSE(db.saveReplacement(doc(replacement), [&] { return asked = true, false; }));
    EXPECT_TRUE(asked);
    EXPECT_EQ(doc(Database(path()).load()), doc(kept));

    EXPECT_TRUE(db.saveReplacement(doc(replacement), [] { return true; }));
    EXPECT_EQ(doc(Database(path()).load()), doc(replacement));
    EXPECT_EQ(db.lastSaved(), doc(replacement));
}

// What SQLite reports is said in Portuguese for every result code, the
// extended ones the disk gives included, never in SQLite's English words,
// and names the code.
TEST(DatabaseDetail, EveryResultCodeIsSaidInPortuguese)
{
    QList<int> codes;
    for (int primary = SQLITE_ERROR; primary <= SQLITE_WARNING; ++primary)
        codes << primary;
    codes << SQLITE_IOERR_READ << SQLITE_IOERR_SHORT_READ << SQLITE_IOERR_WRITE << SQLITE_IOERR_FSYNC
          << SQLITE_IOERR_TRUNCATE << SQLITE_IOERR_LOCK << SQLITE_IOERR_NOMEM << SQLITE_IOERR_SHMMAP
          << SQLITE_CANTOPEN_ISDIR << SQLITE_READONLY_DBMOVED << SQLITE_CORRUPT_INDEX << SQLITE_BUSY_SNAPSHOT
          << SQLITE_CONSTRAINT_NOTNULL;
    for (const int code : codes) {
        const QString detail = Database::detailText(code);
        SCOPED_TRACE(detail.toStdString());
        EXPECT_FALSE(detail.contains(QString::fromUtf8(sqlite3_errstr(code)), Qt::CaseInsensitive));
        EXPECT_TRUE(detail.endsWith(QStringLiteral(" (código SQLite %1).").arg(code)));
        EXPECT_FALSE(detail.startsWith(QStringLiteral(" (")));
    }
    // The disk's failures are told apart: a full disk is no failing one.
    EXPECT_EQ(Database::detailText(SQLITE_FULL), QStringLiteral("a base de dados ou o disco estão cheios (código SQLite 13)."));
    EXPECT_EQ(Database::detailText(SQLITE_IOERR_WRITE), QStringLiteral("erro ao escrever no disco (código SQLite 778)."));
}
