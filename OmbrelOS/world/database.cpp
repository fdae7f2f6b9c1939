#include "world/database.h"

#include "core/json.h"
#include "core/product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <climits>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
const char *const createTable = "CREATE TABLE IF NOT EXISTS world (id INTEGER PRIMARY KEY CHECK(id=1), data BLOB NOT NULL)";
const char *const selectRow = "SELECT 1 FROM world WHERE id=1";
const char *const upsertRow = "INSERT INTO world(id,data) VALUES(1,?) ON CONFLICT(id) DO UPDATE SET data=excluded.data";

QString noConnection() { return QStringLiteral("Não foi possível abrir a base de dados."); }

QString sqliteMessage(sqlite3 *db)
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : noConnection();
}

// The product's data folder, made owner-only. The folder may already exist
// from an older version with wider rights; those are narrowed too.
QString makeDataFolder()
{
    const QString root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (root.isEmpty())
        throw WorkspaceError(QStringLiteral("Não foi possível encontrar a pasta de dados do utilizador."));
    const QString folder = Product::baseDir();
    if (!QDir().mkpath(root))
        throw WorkspaceError(QStringLiteral("Não foi possível criar a pasta de dados «%1».").arg(root));
    if (!Product::makeOwnerFolder(folder))
        throw WorkspaceError(QStringLiteral("Não foi possível criar a pasta de dados «%1».").arg(folder));
    return folder;
}

// Statements live within one call and are finalized on every way out.
struct Statement {
    sqlite3_stmt *handle = nullptr;
    Statement() = default;
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement() { sqlite3_finalize(handle); }
};
} // namespace

Database::Database(const QString &path)
{
    const QString dataFile = QStringLiteral("world.sqlite");
    if (path.isEmpty()) {
        m_path = makeDataFolder() + QLatin1Char('/') + dataFile;
    } else {
        m_path = path;
        // The store names its file inside the product folder; that folder is
        // ours to create. A file anywhere else needs its folder to exist.
        if (QDir::cleanPath(QFileInfo(path).absolutePath()) == QDir::cleanPath(Product::baseDir()))
            makeDataFolder();
    }

    // SQLite makes new files with the process's default rights; create the
    // file first, owner-only, so it is never readable by others, not even
    // for a moment. A failure here is left for SQLite to report.
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, Product::ownerFile))
            file.close();
    }

    const int opened = sqlite3_open(QFile::encodeName(m_path).constData(), &m_db);
    if (opened == SQLITE_OK)
        QFile::setPermissions(m_path, Product::ownerFile);
    if (opened != SQLITE_OK || sqlite3_exec(m_db, createTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString message = sqliteMessage(m_db);
        sqlite3_close(m_db); // the destructor does not run for a failed constructor
        m_db = nullptr;
        throw WorkspaceError(message);
    }
}

Database::~Database() { sqlite3_close(m_db); }

void Database::fail() const { throw WorkspaceError(sqliteMessage(m_db)); }

World Database::load()
{
    {
        // Whether a row is stored, without reading it.
        Statement st;
        if (sqlite3_prepare_v2(m_db, selectRow, -1, &st.handle, nullptr) != SQLITE_OK)
            fail();
        const int rc = sqlite3_step(st.handle);
        if (rc == SQLITE_DONE)
            return World();
        if (rc != SQLITE_ROW)
            fail();
    }
    m_hasSavedWorld = true;

    // Read straight into a buffer of our own, with the room the parser
    // reads past the end, which it then reads where it lies.
    QByteArray text;
    {
        sqlite3_blob *blob = nullptr;
        if (sqlite3_blob_open(m_db, "main", "world", "data", 1, 0, &blob) != SQLITE_OK) {
            const QString message = sqliteMessage(m_db);
            sqlite3_blob_close(blob);
            throw WorkspaceError(message);
        }
        const qsizetype size = sqlite3_blob_bytes(blob);
        if (size <= 0) {
            sqlite3_blob_close(blob);
            throw WorkspaceError(QStringLiteral("O mundo guardado na base de dados está vazio e não pode ser lido."));
        }
        text = json::textBuffer(size);
        const bool read = sqlite3_blob_read(blob, text.data(), int(size), 0) == SQLITE_OK;
        const QString message = read ? QString() : sqliteMessage(m_db);
        sqlite3_blob_close(blob);
        if (!read)
            throw WorkspaceError(message);
    }
    World world = WorldCodec::decodeInPlace(text);
    text = QByteArray();
    // The row's pages sit in SQLite's cache and are never read again.
    sqlite3_db_release_memory(m_db);
    returnFreedMemory();
    return world;
}

void Database::returnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void Database::save(const World &world) { saveBytes(m_encoder.encode(world)); }

void Database::saveBytes(const QByteArray &json)
{
    // An empty row could never be read back; a document past SQLite's limit
    // cannot be bound. Either way the stored row stays as it is.
    if (json.isEmpty())
        throw WorkspaceError(QStringLiteral("Não foi possível gravar o mundo: o documento está vazio."));
    if (json.size() > WorldCodec::maxBytes)
        throw WorkspaceError(QStringLiteral("Não foi possível gravar o mundo: o documento é demasiado grande."));
    Statement st;
    if (sqlite3_prepare_v2(m_db, upsertRow, -1, &st.handle, nullptr) != SQLITE_OK)
        fail();
    // The bytes outlive the statement, so SQLite need not copy them.
    if (sqlite3_bind_blob(st.handle, 1, json.constData(), int(json.size()), SQLITE_STATIC) != SQLITE_OK)
        fail();
    if (sqlite3_step(st.handle) != SQLITE_DONE)
        fail();
}
