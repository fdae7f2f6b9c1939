#include "world/database.h"

#include "core/json.h"
#include "core/product.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <utility>
#include <sqlite3.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
const char *const createTable = "CREATE TABLE IF NOT EXISTS world (id INTEGER PRIMARY KEY CHECK(id=1), data BLOB NOT NULL)";
const char *const selectRow = "SELECT 1 FROM world WHERE id=1";
const char *const upsertRow = "INSERT INTO world(id,data) VALUES(1,?) ON CONFLICT(id) DO UPDATE SET data=excluded.data";
const char *const deleteRow = "DELETE FROM world WHERE id=1";
const char *const rowBytes = "SELECT length(data) FROM world WHERE id=1";

#if defined(__GLIBC__)
// SQLite copies a row it writes into one record as large as the row. On the
// store's writer that block came from fresh pages at every save: glibc gives
// a thread's arena a heap of its own for a block that large and unmaps the
// heap when the block goes, so each save took a page fault every 4 KB of the
// row (a fifth of a 22 MB write). The last such block SQLite frees is kept
// for the next, until the database rests (releaseKeptRecord).
namespace Records {
constexpr size_t large = size_t(1) << 20;
std::atomic<void *> kept{nullptr};

size_t sizeOf(void *block) { return malloc_usable_size(block); }

void *allocate(int bytes)
{
    const size_t wanted = size_t(std::max(bytes, 1));
    if (wanted < large)
        return std::malloc(wanted);
    if (void *block = kept.exchange(nullptr)) {
        if (sizeOf(block) >= wanted)
            return block;
        std::free(block);
    }
    // Room for a row grown a little by the next save; pages never written
    // cost nothing.
    return std::malloc(wanted + wanted / 32);
}

void release(void *block)
{
    if (block && sizeOf(block) >= large) {
        // The larger of the two is kept: rows alternate by a few bytes.
        block = kept.exchange(block);
        if (block && sizeOf(block) > sizeOf(kept.load()))
            block = kept.exchange(block);
    }
    std::free(block);
}

void *reallocate(void *block, int bytes)
{
    if (!block)
        return allocate(bytes);
    return std::realloc(block, size_t(std::max(bytes, 1)));
}

int size(void *block) { return block ? int(std::min<size_t>(sizeOf(block), INT_MAX)) : 0; }
int roundUp(int bytes) { return (bytes + 7) & ~7; }
int init(void *) { return SQLITE_OK; }
void shutdown(void *) {}

// Before any connection: SQLite takes its allocator only before it starts.
const bool installed = [] {
    static const sqlite3_mem_methods methods{allocate, release, reallocate, size, roundUp, init, shutdown, nullptr};
    return sqlite3_config(SQLITE_CONFIG_MALLOC, &methods) == SQLITE_OK;
}();
} // namespace Records

void releaseKeptRecord() { std::free(Records::kept.exchange(nullptr)); }
#else
void releaseKeptRecord() {}
#endif

// How long a save or a read waits for a lock another program holds on the
// file (a backup tool reading it, say) before it gives up.
constexpr int busyWaitMs = 3000;

// What went wrong, in words the user can act on, by SQLite's result code.
QString meaning(int code)
{
    switch (code & 0xff) {
    case SQLITE_NOTADB:
        return QStringLiteral("O ficheiro do mundo não é uma base de dados que o programa consiga ler: "
                              "pode ter sido substituído por outro ficheiro ou estar danificado.");
    case SQLITE_CORRUPT:
        return QStringLiteral("O ficheiro do mundo está danificado e não pode ser lido.");
    case SQLITE_CANTOPEN:
        return QStringLiteral("Não foi possível abrir o ficheiro do mundo: a pasta não existe, "
                              "o acesso foi recusado ou o ficheiro não pode ser criado.");
    case SQLITE_READONLY:
        return QStringLiteral("O ficheiro do mundo só permite leitura: as alterações não podem ser gravadas.");
    case SQLITE_FULL:
        return QStringLiteral("O disco está cheio: não foi possível gravar o mundo. Liberta espaço e tenta de novo.");
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QStringLiteral("O ficheiro do mundo está a ser usado por outro programa (uma cópia de segurança, "
                              "por exemplo) e não ficou livre a tempo. Tenta de novo dentro de momentos.");
    case SQLITE_IOERR:
        return QStringLiteral("O disco deu um erro ao ler ou gravar o ficheiro do mundo.");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("O sistema recusou o acesso ao ficheiro do mundo.");
    case SQLITE_NOMEM:
        return QStringLiteral("Não há memória suficiente para trabalhar com o ficheiro do mundo.");
    default:
        return QStringLiteral("A base de dados do mundo deu um erro.");
    }
}

// What SQLite reports, said in Portuguese for whoever helps the user, by
// its extended result code: SQLite's own message is English, and no line
// the user sees may be. The code's number goes with it, to look it up.
QString detailWords(int extended)
{
    switch (extended) {
    case SQLITE_IOERR_READ:
        return QStringLiteral("erro ao ler do disco");
    case SQLITE_IOERR_SHORT_READ:
        return QStringLiteral("o ficheiro acabou antes do que se esperava ler");
    case SQLITE_IOERR_WRITE:
        return QStringLiteral("erro ao escrever no disco");
    case SQLITE_IOERR_FSYNC:
    case SQLITE_IOERR_DIR_FSYNC:
        return QStringLiteral("erro ao passar os dados para o disco");
    case SQLITE_IOERR_TRUNCATE:
        return QStringLiteral("erro ao encurtar o ficheiro");
    case SQLITE_IOERR_FSTAT:
        return QStringLiteral("erro ao consultar o ficheiro");
    case SQLITE_IOERR_LOCK:
    case SQLITE_IOERR_RDLOCK:
    case SQLITE_IOERR_UNLOCK:
    case SQLITE_IOERR_CHECKRESERVEDLOCK:
        return QStringLiteral("erro ao trancar ou destrancar o ficheiro");
    case SQLITE_IOERR_DELETE:
    case SQLITE_IOERR_DELETE_NOENT:
        return QStringLiteral("erro ao apagar o diário da base de dados");
    case SQLITE_IOERR_NOMEM:
        return QStringLiteral("memória insuficiente para ler ou escrever no disco");
    case SQLITE_IOERR_ACCESS:
        return QStringLiteral("erro ao verificar o acesso ao ficheiro");
    case SQLITE_CANTOPEN_ISDIR:
        return QStringLiteral("o caminho da base de dados é uma pasta");
    case SQLITE_CANTOPEN_FULLPATH:
        return QStringLiteral("não foi possível obter o caminho completo do ficheiro");
    case SQLITE_READONLY_DBMOVED:
        return QStringLiteral("o ficheiro da base de dados foi movido ou apagado enquanto estava aberto");
    case SQLITE_READONLY_ROLLBACK:
    case SQLITE_READONLY_RECOVERY:
        return QStringLiteral("o diário de uma escrita interrompida não pode ser reposto num ficheiro só de leitura");
    default:
        break;
    }
    switch (extended & 0xff) {
    case SQLITE_ERROR:
        return QStringLiteral("erro na instrução SQL ou na estrutura da base de dados");
    case SQLITE_INTERNAL:
        return QStringLiteral("erro interno do SQLite");
    case SQLITE_PERM:
        return QStringLiteral("acesso recusado");
    case SQLITE_ABORT:
    case SQLITE_INTERRUPT:
        return QStringLiteral("operação interrompida");
    case SQLITE_BUSY:
        return QStringLiteral("a base de dados está trancada por outro programa");
    case SQLITE_LOCKED:
        return QStringLiteral("uma tabela da base de dados está trancada");
    case SQLITE_NOMEM:
        return QStringLiteral("memória insuficiente");
    case SQLITE_READONLY:
        return QStringLiteral("tentativa de escrever numa base de dados só de leitura");
    case SQLITE_IOERR:
        return QStringLiteral("erro de leitura ou escrita no disco");
    case SQLITE_CORRUPT:
        return QStringLiteral("a imagem da base de dados no disco está danificada");
    case SQLITE_NOTFOUND:
        return QStringLiteral("operação desconhecida");
    case SQLITE_FULL:
        return QStringLiteral("a base de dados ou o disco estão cheios");
    case SQLITE_CANTOPEN:
        return QStringLiteral("não foi possível abrir o ficheiro da base de dados");
    case SQLITE_PROTOCOL:
        return QStringLiteral("erro no protocolo de trancar o ficheiro");
    case SQLITE_SCHEMA:
        return QStringLiteral("a estrutura da base de dados mudou");
    case SQLITE_TOOBIG:
        return QStringLiteral("texto ou dados demasiado grandes");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("uma regra da base de dados não foi cumprida");
    case SQLITE_MISMATCH:
        return QStringLiteral("tipo de dados incompatível");
    case SQLITE_MISUSE:
        return QStringLiteral("parâmetro inválido ou uso indevido da biblioteca");
    case SQLITE_NOLFS:
        return QStringLiteral("o sistema não suporta ficheiros grandes");
    case SQLITE_AUTH:
        return QStringLiteral("autorização recusada");
    case SQLITE_RANGE:
        return QStringLiteral("índice de coluna fora dos limites");
    case SQLITE_NOTADB:
        return QStringLiteral("o ficheiro não é uma base de dados");
    default:
        return QStringLiteral("erro desconhecido da base de dados");
    }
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
    bool created = false;
    if (!QFileInfo::exists(m_path)) {
        QFile file(m_path);
        created = file.open(QIODevice::WriteOnly | QIODevice::NewOnly, Product::ownerFile);
    }

    // A file that was already there keeps the rights the user gave it: one
    // made read-only is opened read-only (and every save then says so).
    // Only the rights of the group and of others are taken away.
    if (!created)
        Product::narrowToOwner(m_path);
    const int opened = sqlite3_open(QFile::encodeName(m_path).constData(), &m_db);
    if (opened == SQLITE_OK)
        sqlite3_busy_timeout(m_db, busyWaitMs);
    if (opened != SQLITE_OK || sqlite3_exec(m_db, createTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
        const QString message = failureText();
        sqlite3_close(m_db); // the destructor does not run for a failed constructor
        m_db = nullptr;
        throw WorkspaceError(message);
    }
}

Database::~Database() { sqlite3_close(m_db); }

QString Database::whereText(const QString &path)
{
    const QFileInfo file(path);
    return QStringLiteral("Os dados estão em «%1» e as cópias de segurança na pasta «%2».")
        .arg(file.absoluteFilePath(), file.absolutePath() + QStringLiteral("/Backups"));
}

QString Database::failureText() const
{
    // What SQLite said stays at the end, for whoever helps the user.
    const int code = m_db ? sqlite3_extended_errcode(m_db) : SQLITE_NOMEM;
    const QString lead = m_db ? meaning(code) : QStringLiteral("Não foi possível abrir a base de dados.");
    return lead + QLatin1Char('\n') + whereText() + QStringLiteral("\nDetalhe: ") + detailText(code);
}

QString Database::detailText(int code)
{
    return detailWords(code) + QStringLiteral(" (código SQLite %1).").arg(code);
}

void Database::fail() const { throw WorkspaceError(failureText()); }

World Database::load(bool saveFollows)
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
            const QString message = failureText();
            sqlite3_blob_close(blob);
            throw WorkspaceError(message);
        }
        const qsizetype size = sqlite3_blob_bytes(blob);
        if (size <= 0) {
            sqlite3_blob_close(blob);
            throw WorkspaceError(QStringLiteral("O mundo guardado na base de dados está vazio e não pode ser lido.\n") + whereText());
        }
        // The save that follows writes into this storage: room for a world
        // grown a little since, untouched (so costing nothing) until used.
        text = json::textBuffer(saveFollows ? size + size / 8 + (1 << 16) : size);
        text.resize(size);
        const bool read = sqlite3_blob_read(blob, text.data(), int(size), 0) == SQLITE_OK;
        const QString message = read ? QString() : failureText();
        sqlite3_blob_close(blob);
        if (!read)
            throw WorkspaceError(message);
    }
    World world = WorldCodec::decodeInPlace(text);
    if (saveFollows)
        m_encoder.restart(std::move(text));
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

void Database::save(const World &world)
{
    // At rest the encoder keeps no text of its own: what it remembers of the
    // last one is read from the row, which holds that text unless another
    // connection has written since (then everything is written anew).
    struct Blob {
        sqlite3_blob *handle = nullptr;
        WorldCodec::Encoder &encoder;
        ~Blob()
        {
            encoder.setReader({});
            sqlite3_blob_close(handle);
        }
    } blob{nullptr, m_encoder};
    if (m_encoder.resting()) {
        const bool same = m_rowIsEncoded && dataVersion() == m_dataVersion &&
                          sqlite3_blob_open(m_db, "main", "world", "data", 1, 0, &blob.handle) == SQLITE_OK &&
                          sqlite3_blob_bytes(blob.handle) == m_rowBytes;
        if (same)
            m_encoder.setReader([handle = blob.handle](qsizetype offset, qsizetype length, char *into) {
                return sqlite3_blob_read(handle, into, int(length), int(offset)) == SQLITE_OK;
            });
        else
            m_encoder.restart(QByteArray());
    }
    const QByteArray &text = m_encoder.encode(world);
    // Read no more: the write replaces the row.
    sqlite3_blob_close(std::exchange(blob.handle, nullptr));
    write(text, {});
    m_rowIsEncoded = true;
    m_rowBytes = text.size();
    m_dataVersion = dataVersion();
}

qsizetype Database::storedBytes() const
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, rowBytes, -1, &st.handle, nullptr) != SQLITE_OK || sqlite3_step(st.handle) != SQLITE_ROW)
        return -1;
    return qsizetype(sqlite3_column_int64(st.handle, 0));
}

qint64 Database::dataVersion() const
{
    Statement st;
    if (sqlite3_prepare_v2(m_db, "PRAGMA data_version", -1, &st.handle, nullptr) != SQLITE_OK ||
        sqlite3_step(st.handle) != SQLITE_ROW)
        return -1;
    return sqlite3_column_int64(st.handle, 0);
}

void Database::saveBytes(const QByteArray &json) { write(json, {}); }

bool Database::saveReplacement(QByteArray json, const std::function<bool()> &wanted)
{
    if (!write(json, wanted))
        return false;
    m_encoder.restart(json);
    return true;
}

void Database::rest()
{
    releaseKeptRecord();
    if (m_rowIsEncoded)
        m_encoder.rest();
    else
        m_encoder.restart(QByteArray());
    m_lastSaved = QByteArray();
}

void Database::interrupt() { sqlite3_interrupt(m_db); }

bool Database::write(const QByteArray &json, const std::function<bool()> &wanted)
{
    // An empty row could never be read back; a document past SQLite's limit
    // cannot be bound. Either way the stored row stays as it is.
    if (json.isEmpty())
        throw WorkspaceError(QStringLiteral("Não foi possível gravar o mundo: o documento está vazio."));
    if (json.size() > WorldCodec::maxBytes)
        throw WorkspaceError(QStringLiteral("Não foi possível gravar o mundo: o documento é demasiado grande."));
    // The last text goes before SQLite copies this one into its record: that
    // copy, as large, then reuses the block just freed instead of memory
    // fresh from the system, which costs as much again as the write. Should
    // the write fail, the row keeps that text but lastSaved() is empty, and
    // the world, unchanged, encodes to it again.
    if (!m_lastSaved.isSharedWith(json))
        m_lastSaved = QByteArray();
    // The row is the encoder's last text again only once save() says so.
    m_rowIsEncoded = false;
    // Inside a transaction of its own, a failure after the write began
    // takes it back before it is told. A row of the same size is replaced
    // where it lies, which writes only the pages that differ; one of
    // another size would be written to new pages, the old ones left free in
    // the file, as large as the world again: the old row goes first, in the
    // same transaction, so that the new one takes its pages.
    if (sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail();
    QString failure;
    if (storedBytes() != json.size() && sqlite3_exec(m_db, deleteRow, nullptr, nullptr, nullptr) != SQLITE_OK) {
        failure = failureText();
    } else {
        Statement st;
        // The bytes outlive the statement, so SQLite need not copy them.
        if (sqlite3_prepare_v2(m_db, upsertRow, -1, &st.handle, nullptr) != SQLITE_OK ||
            sqlite3_bind_blob(st.handle, 1, json.constData(), int(json.size()), SQLITE_STATIC) != SQLITE_OK ||
            sqlite3_step(st.handle) != SQLITE_DONE)
            failure = failureText();
    }
    if (failure.isEmpty() && wanted && !wanted()) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_db_release_memory(m_db);
        return false;
    }
    if (failure.isEmpty() && sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        failure = failureText();
    if (!failure.isEmpty()) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw WorkspaceError(failure);
    }
    m_lastSaved = json;
    // The row's pages are read again only by the next save, which writes
    // them anew: kept, SQLite's cache would hold up to 2 MB of them for as
    // long as the program runs.
    sqlite3_db_release_memory(m_db);
    return true;
}
