#include "world/store.h"
#include "records/refresh.h"

#include "world/campus.h"
#include "world/database.h"
#include "core/json.h"
#include "core/product.h"

#include <QFile>
#include <QSaveFile>
#include <QTimer>

namespace {
// The text of any failure the store shows.
QString failureText(const std::exception &e)
{
    if (const auto *w = dynamic_cast<const WorkspaceError *>(&e))
        return w->message();
    if (const auto *d = dynamic_cast<const json::DecodeError *>(&e))
        return d->message();
    return QString::fromUtf8(e.what());
}

QString checkpointText() { return QStringLiteral("Teravin 0.4: original data archived before first save."); }

// Writes a file whole or not at all, readable by the owner only. Unbuffered:
// a write kept in Qt's buffer would fail only as the file is committed,
// where Qt does not see the failure and keeps an empty file (a full disk).
void writeAtomically(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw WorkspaceError(QStringLiteral("Não foi possível escrever o ficheiro «%1»: %2").arg(path, file.errorString()));
    file.setPermissions(Product::ownerFile);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw WorkspaceError(QStringLiteral("Não foi possível escrever o ficheiro «%1»: %2").arg(path, file.errorString()));
}
} // namespace

Store::Store(QObject *parent) : Store(Options{}, parent) {}

Store::Store(const Options &options, QObject *parent)
    : QObject(parent), m_options(options),
      m_folder(options.folder.isEmpty() ? Product::baseDir() : options.folder),
      m_clock(options.clock ? options.clock : &Clock::system())
{
    startUp();
}

Store::~Store() = default;

void Store::fail(const QString &text)
{
    m_error = text;
    Q_EMIT errorChanged();
}

void Store::setMessage(const std::optional<QString> &text)
{
    m_message = text;
    Q_EMIT messageChanged();
}

void Store::setError(const QString &text) { fail(text); }

QString Store::unavailable(const QString &text) const
{
    if (m_startFailure.isEmpty())
        return text;
    return text + QStringLiteral("\nMotivo: ") + m_startFailure;
}

QString Store::worldFile() const { return m_folder + QStringLiteral("/world.sqlite"); }

void Store::warnAboutFolder(const QString &text)
{
    if (!m_error && !text.isEmpty())
        fail(text + QLatin1Char('\n') + Database::whereText(worldFile()));
}

void Store::clearError()
{
    if (!m_error)
        return;
    m_error.reset();
    Q_EMIT errorChanged();
}

void Store::saveNow() { m_database->save(m_world); }

void Store::startUp()
{
    std::unique_ptr<Database> db;
    World loaded;
    Product::makeOwnerFolder(m_folder); // a failure is the database's to report
    try {
        db = std::make_unique<Database>(worldFile());
    } catch (const std::exception &e) {
        m_startFailure = failureText(e);
        m_error = m_startFailure;
        return;
    }
    try {
        loaded = db->load();
    } catch (const json::DecodeError &e) {
        // A row that cannot be read is never overwritten: no database for
        // this run, so nothing can be saved over it.
        m_startFailure = QStringLiteral("O mundo guardado não pode ser lido. ") + e.message() + QLatin1Char('\n') + db->whereText();
        m_error = m_startFailure;
        return;
    } catch (const std::exception &e) {
        m_startFailure = failureText(e);
        m_error = m_startFailure;
        return;
    }
    m_world = std::move(loaded);
    m_database = std::move(db);
    const bool saved = m_database->hasSavedWorld();

    try {
        const QString checkpoint = m_folder + QStringLiteral("/teravin-rename-checkpoint");
        if (saved && !QFile::exists(checkpoint)) {
            archive(m_world);
            writeAtomically(checkpoint, checkpointText().toUtf8());
        }
        if (!saved) {
            m_world = ProductSeed::world();
            saveNow();
        } else if (!m_world.spaces || !m_world.scopeVersion) {
            archive(m_world);
            Campus::install(m_world);
            Campus::scope(m_world);
            saveNow();
        }
        if (!m_world.productVersion) {
            archive(m_world);
            m_world.productVersion = 1;
            saveNow();
        }
        for (Bot &b : m_world.bots)
            if (b.name == QStringLiteral("Assistente executivo") && !b.localFunction)
                b.localFunction = LocalFunction::briefing;
        Workflows::refreshWorkflows(m_world, m_clock->now(), true);
        Campus::capture(m_world);
        saveNow();
    } catch (const std::exception &e) {
        m_error = failureText(e);
    }
    // Once per start: reminders due while the program was closed, or of
    // records changed elsewhere, are brought in line with the loaded world.
    scheduleReminders(m_world);
}

void Store::archive(const World &world)
{
    const QString dir = m_folder + QStringLiteral("/Backups");
    if (!Product::makeOwnerFolder(dir))
        throw WorkspaceError(QStringLiteral("Não foi possível criar a pasta de cópias de segurança."));
    writeAtomically(dir + QStringLiteral("/world-") + uuidText(newId()) + QStringLiteral(".json"), WorldCodec::encode(world));
}

bool Store::commit(const std::function<void(World &)> &change)
{
    if (!m_database) {
        fail(unavailable(QStringLiteral("A base de dados não está disponível. Reinicia a aplicação depois de resolver o erro.")));
        return false;
    }
    World next = m_world;
    try {
        change(next);
        Campus::capture(next);
        m_database->save(next);
    } catch (const std::exception &e) {
        fail(failureText(e));
        return false;
    }
    m_world = std::move(next);
    Q_EMIT worldChanged();
    scheduleReminders(m_world);
    return true;
}

void Store::scheduleReminders(const World &world)
{
    if (!m_options.reminders || !m_options.reminders->switchedOn())
        return;
    ReminderScheduler *scheduler = m_options.reminders;
    // after the commit has published; the task gets its own copy
    QTimer::singleShot(0, this, [scheduler, world] { scheduler->schedule(world); });
}

bool Store::updateWorkspace(const std::function<void(WorkspaceData &)> &change)
{
    return commit([&](World &w) {
        WorkspaceData data = w.workspace();
        change(data);
        w.work = std::move(data);
    });
}

bool Store::openSpace(const QUuid &spaceID, const std::function<void(World &)> &first)
{
    setMessage(std::nullopt);
    const Instant at = m_clock->now();
    return commit([&](World &w) {
        if (first)
            first(w);
        Workflows::refreshWorkflows(w, at, false);
        Campus::activate(spaceID, w);
    });
}

void Store::exportWorld(const QString &path)
{
    if (!m_database) {
        // The stored world was never loaded: an export of the empty world
        // could replace the user's only good copy.
        fail(QStringLiteral("O mundo guardado não pôde ser lido; a exportação foi recusada para não substituir uma cópia boa."));
        return;
    }
    try {
        const QByteArray text = WorldCodec::encode(m_world, true);
        // A copy that restore would refuse is no copy.
        if (text.size() > WorldCodec::maxBytes)
            throw WorkspaceError(QStringLiteral("O mundo é demasiado grande para ser exportado."));
        writeAtomically(path, text);
    } catch (const std::exception &e) {
        fail(failureText(e));
    }
}

void Store::restoreWorld(const QString &path)
{
    try {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw WorkspaceError(QStringLiteral("Não foi possível ler o ficheiro «%1»: %2").arg(path, file.errorString()));
        // Nothing larger was ever written by the store: not read at all. A
        // file that reports no size (a pipe, a device) is read only that far.
        const QString tooLarge = QStringLiteral("O ficheiro «%1» é maior do que qualquer cópia do mundo e não foi lido.").arg(path);
        if (file.size() > WorldCodec::maxBytes)
            throw WorkspaceError(tooLarge);
        QByteArray bytes;
        if (!file.isSequential()) {
            // Read with the room the parser reads past the end, so the
            // text is not copied again to be read.
            bytes = json::textBuffer(file.size());
            const qint64 read = file.read(bytes.data(), bytes.size());
            if (read < 0)
                throw WorkspaceError(QStringLiteral("Não foi possível ler o ficheiro «%1»: %2").arg(path, file.errorString()));
            bytes.resize(read);
        } else {
            for (;;) {
                const QByteArray part = file.read(1 << 20);
                if (part.isEmpty())
                    break;
                bytes += part;
                if (bytes.size() > WorldCodec::maxBytes)
                    throw WorkspaceError(tooLarge);
            }
        }
        World restored = WorldCodec::decodeInPlace(bytes);
        bytes = QByteArray();
        Campus::validate(restored);
        // Checked before the backup, which would otherwise archive the empty
        // world of a run that never loaded one.
        if (!m_database)
            throw WorkspaceError(unavailable(QStringLiteral("Não foi possível gravar o mundo: a base de dados não está disponível.")));
        archive(m_world);
        if (!restored.spaces)
            Campus::install(restored);
        Campus::scope(restored);
        Workflows::refreshWorkflows(restored, m_clock->now(), true);
        Campus::capture(restored);
        m_database->save(restored);
        m_world = std::move(restored);
        Database::returnFreedMemory();
    } catch (const std::exception &e) {
        fail(failureText(e));
        return;
    }
    Q_EMIT worldChanged();
    // Reminders of records that no longer exist must go.
    scheduleReminders(m_world);
}
