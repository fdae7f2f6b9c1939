// The store over a file or a disk that fails: each failure is told in
// Portuguese with where the world and its backups are, and what SQLite
// reported as the detail, in Portuguese too; the file, its rights and the backups stay as they
// were; and once the cause is gone the next start finds everything.
#include "faulty_disk.h"
#include "store_fixtures.h"
#include "testing.h"
#include "writes.h"

#include "world/store.h"
#include "world/world_codec.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <thread>

namespace {
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << path.toStdString();
    ASSERT_TRUE(file.seek(offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A data folder with a saved world, started twice so that its checkpoint
// and first backup are already there.
struct DataFolder {
    DataFolder(const QString &f, FaultyDisk &d) : folder(f), disk(d) {}
    QString folder;
    FaultyDisk &disk;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<DatabaseLock> lock;
    QByteArray original;

    QString file() const { return folder + QStringLiteral("/world.sqlite"); }
    Store::Options options() { return Store::Options{folder, &clock, nullptr}; }
};

// When the failure shows: the file cannot be opened or read (the run goes
// on without a database); the start-up's own save fails; or only a save
// that changes something fails (a full disk still takes a save that
// rewrites nothing).
enum class Shows { atOpen, atStartUpSave, atCommit };

struct Failure {
    const char *name;
    std::function<void(DataFolder &)> cause;
    std::function<void(DataFolder &)> cure;
    Shows shows;
    QString lead;
    QString detail;
};

const QString unavailable = QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.");

bool worldHoldsWhatWasSaved(const World &w)
{
    return w.userName == QStringLiteral("Ana") && w.workspace().tasks.size() == 1 &&
           w.workspace().tasks.first().title == QStringLiteral("Enviar a fatura de março");
}
} // namespace

TEST(StorageFailure, EachIsToldInPortugueseAndNothingIsLost)
{
    const auto restoreBytes = [](DataFolder &d) {
        QFile::remove(d.file());
        QFile file(d.file());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(d.original);
    };
    const auto setMode = [](QFileDevice::Permissions mode) {
        return [mode](DataFolder &d) { ASSERT_TRUE(QFile::setPermissions(d.file(), mode)); };
    };
    const QFileDevice::Permissions ownerRW = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const Failure failures[] = {
        {"damaged file",
         [](DataFolder &d) {
             // The world table's first page no longer says what kind it is.
             const QByteArray header = d.original.left(18);
             const int pageSize = (uchar(header[16]) << 8) | uchar(header[17]);
             overwrite(d.file(), pageSize, QByteArray(1, '\0'));
         },
         restoreBytes, Shows::atOpen, QStringLiteral("O ficheiro do mundo está danificado e não pode ser lido."),
         QStringLiteral("a imagem da base de dados no disco está danificada (código SQLite 11).")},
        {"not a database",
         [](DataFolder &d) { overwrite(d.file(), 0, QByteArray("isto nao e SQL!!")); }, restoreBytes, Shows::atOpen,
         QStringLiteral("O ficheiro do mundo não é uma base de dados que o programa consiga ler: "
                        "pode ter sido substituído por outro ficheiro ou estar danificado."),
         QStringLiteral("o ficheiro não é uma base de dados (código SQLite 26).")},
        {"no rights at all", setMode({}), setMode(ownerRW), Shows::atOpen,
         QStringLiteral("Não foi possível abrir o ficheiro do mundo: a pasta não existe, "
                        "o acesso foi recusado ou o ficheiro não pode ser criado."),
         QStringLiteral("não foi possível abrir o ficheiro da base de dados (código SQLite 14).")},
        {"read-only file", setMode(QFileDevice::ReadOwner), setMode(ownerRW), Shows::atStartUpSave,
         QStringLiteral("O ficheiro do mundo só permite leitura: as alterações não podem ser gravadas."),
         QStringLiteral("tentativa de escrever numa base de dados só de leitura (código SQLite 8).")},
        {"full disk", [](DataFolder &d) { d.disk.setFull(true); }, [](DataFolder &d) { d.disk.setFull(false); }, Shows::atCommit,
         QStringLiteral("O disco está cheio: não foi possível gravar o mundo. Liberta espaço e tenta de novo."),
         QStringLiteral("a base de dados ou o disco estão cheios (código SQLite 13).")},
        {"locked by another program",
         [](DataFolder &d) {
             d.lock = std::make_unique<DatabaseLock>(d.folder);
             ASSERT_TRUE(d.lock->held());
         },
         [](DataFolder &d) { d.lock.reset(); }, Shows::atOpen,
         QStringLiteral("O ficheiro do mundo está a ser usado por outro programa (uma cópia de segurança, "
                        "por exemplo) e não ficou livre a tempo. Tenta de novo dentro de momentos."),
         QStringLiteral("a base de dados está trancada por outro programa (código SQLite 5).")},
    };

    QTemporaryDir dir;
    FaultyDisk disk;
    int n = 0;
    for (const Failure &f : failures) {
        SCOPED_TRACE(f.name);
        DataFolder d(dir.path() + QStringLiteral("/%1/Teravin-Beta").arg(++n), disk);
        {
            Store first(d.options());
            ASSERT_TRUE(updated(first, [](WorkspaceData &w) { w.tasks = {WorkTask(QStringLiteral("Enviar a fatura de março"))}; }));
            ASSERT_TRUE(committed(first, [](World &w) { w.userName = QStringLiteral("Ana"); }));
        }
        { Store again(d.options()); }
        d.original = fileBytes(d.file());
        const QStringList backupsBefore = backups(d.folder);
        ASSERT_EQ(backupsBefore.size(), 1);

        f.cause(d);
        const QByteArray faulted = fileBytes(d.file());
        const QFileDevice::Permissions mode = QFile::permissions(d.file());
        const QString told = f.lead + QStringLiteral("\nOs dados estão em «") + d.file() +
                             QStringLiteral("» e as cópias de segurança na pasta «") + d.folder +
                             QStringLiteral("/Backups».\nDetalhe: ") + f.detail;
        {
            Store store(d.options());
            EXPECT_EQ(store.error(), f.shows == Shows::atCommit ? std::nullopt : std::optional(told));
            const bool opened = f.shows != Shows::atOpen;
            EXPECT_EQ(store.hasDatabase(), opened);
            // A world that cannot be read is never shown as if it were empty
            // and then saved; one that can is shown as it is.
            EXPECT_EQ(worldHoldsWhatWasSaved(store.world()), opened);
            const QByteArray shown = WorldCodec::encode(store.world());
            EXPECT_FALSE(committed(store, [](World &w) { w.userName = QStringLiteral("Rita"); }));
            EXPECT_EQ(store.error(), opened ? told : unavailable + QStringLiteral("\nMotivo: ") + told);
            EXPECT_EQ(WorldCodec::encode(store.world()), shown);
        }
        EXPECT_EQ(fileBytes(d.file()), faulted);
        EXPECT_EQ(QFile::permissions(d.file()), mode);
        EXPECT_EQ(backups(d.folder), backupsBefore);
        EXPECT_FALSE(QFile::exists(d.file() + QStringLiteral("-journal")));

        f.cure(d);
        Store cured(d.options());
        EXPECT_FALSE(cured.error()) << cured.error().value_or(QString()).toStdString();
        EXPECT_TRUE(worldHoldsWhatWasSaved(cured.world()));
    }
}

TEST(StorageFailure, ALockHeldForAMomentIsWaitedFor)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/Teravin-Beta");
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store store(Store::Options{folder, &clock, nullptr});
    ASSERT_FALSE(store.error());
    // A backup tool reads the file for a moment while the user saves.
    DatabaseLock lock(folder);
    ASSERT_TRUE(lock.held());
    std::thread reader([&lock] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        lock.release();
    });
    const bool saved = committed(store, [](World &w) { w.userName = QStringLiteral("Ana"); });
    reader.join();
    EXPECT_TRUE(saved);
    EXPECT_FALSE(store.error());
    EXPECT_EQ(Store(Store::Options{folder, &clock, nullptr}).world().userName, QStringLiteral("Ana"));
}
