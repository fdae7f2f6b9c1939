// The program itself, started as the user starts it (offscreen), on one
// data folder: a second launch hands over to the running copy or says why
// it cannot, and never writes; the copy holds the data folder itself, so
// nothing left at the old lock file's place (a killed copy's, another
// account's, a link, a folder) locks the user out or lets a second copy in,
// and is left as it was; a holder the system cannot name (another pid
// namespace, no /proc) still keeps a launch out, and another account's is
// named, on btrfs and overlay too; where no lock can be held at all, the
// program does not open; a read-only or full data folder opens as it
// allows, and its copy still answers later launches; a folder shared with
// other computers (two FUSE mounts of one folder) is locked where the
// server arbitrates, or the window says the lock holds here only; a launch
// that cannot reach the running copy says so; a run as root on another
// account's folder writes nothing; logout and shutdown signals end it
// cleanly; no core file can be written; without a display it says what to
// check.
#include "faulty_folder.h"
#include "process.h"
#include "store_fixtures.h"
#include "testing.h"

#include "platform/single_instance.h"
#include "world/database.h"
#include "world/store.h"
#include "writes.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <poll.h>
#include <pwd.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {
using Snapshot = QMap<QString, QByteArray>;

const QByteArray unreachable =
    "O Teravin Beta já está aberto com estes dados, mas não respondeu. Fecha a outra janela do Teravin Beta "
    "(ou espera que acabe de abrir) e tenta de novo.\n";
const QByteArray outOfReach =
    "O Teravin Beta já está aberto com estes dados, mas daqui não se chega à janela dessa cópia: está aberta noutra "
    "sessão ou noutro ambiente deste computador, ou ainda está a abrir. Volta a essa janela, ou fecha-a e tenta de novo.\n";
const QByteArray heldElsewhere =
    "Outra cópia do Teravin Beta tem esta pasta de dados aberta e não respondeu. Fecha o Teravin Beta onde estiver "
    "aberto com estes dados (noutra janela, noutra conta ou noutro ambiente deste computador) e tenta de novo: duas "
    "janelas com os mesmos dados gravariam uma por cima da outra.\n";

struct Output {
    int code = -1;
    bool crashed = true;
    QByteArray out, err;
};

class Desktop : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QList<std::shared_ptr<TiedProcess>> running;

    void SetUp() override
    {
        for (const char *sub : {"home", "data", "config", "runtime"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        for (const auto &p : running)
            p->endGroup();
        faulty_folder_set(nullptr, FAULTY_FOLDER_OFF);
    }

    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }
    // Where the data folder lies: XDG_DATA_HOME, moved to another file
    // system by the tests that make one.
    QString dataHome;
    QString folder() const
    {
        return (dataHome.isEmpty() ? dir.filePath(QStringLiteral("data")) : dataHome) + QStringLiteral("/Teravin-Beta");
    }

    QProcessEnvironment environment(const QString &platform = QStringLiteral("offscreen")) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), QFileInfo(folder()).absolutePath());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    // The program on a data folder whose disk is read-only or full.
    QProcessEnvironment faulty(const char *mode) const
    {
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("LD_PRELOAD"), QCoreApplication::applicationDirPath() + QStringLiteral("/faulty-folder.so"));
        env.insert(QStringLiteral("OMBREL_FAULTY_FOLDER"), folder());
        env.insert(QStringLiteral("OMBREL_FAULTY_MODE"), QString::fromLatin1(mode));
        // A sanitized program wants its runtime loaded first.
        const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), asan + (asan.isEmpty() ? "" : ":") + QStringLiteral("verify_asan_link_order=0"));
        return env;
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/OmbrelOS"); }

    // The program, or the program run by `through` (a command and its
    // arguments that run the one after them).
    static void startIn(QProcess &p, const QStringList &through)
    {
        if (through.isEmpty())
            p.start(program(), {});
        else
            p.start(through.first(), through.mid(1) + QStringList{program()});
    }

    // A copy that keeps running, started in the background.
    std::shared_ptr<TiedProcess> start(const QProcessEnvironment &env, const QStringList &through = {})
    {
        auto p = std::make_shared<TiedProcess>();
        p->setProcessEnvironment(env);
        startIn(*p, through);
        EXPECT_TRUE(p->waitForStarted(10000)) << program().toStdString();
        running << p;
        return p;
    }
    std::shared_ptr<TiedProcess> start() { return start(environment()); }

    // A launch that is expected to end by itself.
    Output launch(const QProcessEnvironment &env, const QStringList &through = {})
    {
        TiedProcess p;
        p.setProcessEnvironment(env);
        startIn(p, through);
        Output o;
        if (!p.waitForStarted(10000) || !p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            ADD_FAILURE() << "the launch did not end by itself";
            return o;
        }
        o.code = p.exitCode();
        o.crashed = p.exitStatus() != QProcess::NormalExit;
        o.out = p.readAllStandardOutput();
        o.err = p.readAllStandardError();
        return o;
    }
    Output launch() { return launch(environment()); }

    // True once a copy listens for later launches (in `where`), which it
    // does once its world is loaded and its window made.
    bool answering(const QString &where) const
    {
        const QStringList sockets = QDir(where).entryList({QStringLiteral("teravin-*.socket")}, QDir::System | QDir::Hidden);
        if (sockets.size() != 1)
            return false;
        QLocalSocket socket;
        socket.connectToServer(QDir(where).filePath(sockets.first()));
        return socket.waitForConnected(500);
    }
    bool answering() const { return answering(runtime()); }

    // Every file of the data folder with its bytes.
    Snapshot snapshot() const
    {
        Snapshot files;
        QDirIterator it(folder(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            files.insert(QDir(folder()).relativeFilePath(path), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
        }
        return files;
    }

    void waitUntilAnswering(const QString &where)
    {
        QDeadlineTimer deadline(30000);
        while (!answering(where)) {
            ASSERT_FALSE(deadline.hasExpired()) << "the copy never started answering";
            QThread::msleep(100);
        }
    }

    void waitUntilAnswering() { waitUntilAnswering(runtime()); }

    // Waits until a copy answers and its start-up writes are done.
    void waitUntilSettled()
    {
        QDeadlineTimer deadline(30000);
        waitUntilAnswering();
        Snapshot last = snapshot();
        for (;;) {
            QThread::msleep(300);
            const Snapshot now = snapshot();
            if (now == last)
                return;
            ASSERT_FALSE(deadline.hasExpired()) << "the data folder never settled";
            last = now;
        }
    }

    QString lockFile() const { return folder() + QStringLiteral("/.teravin.lock"); }

    // What the program keeps in the runtime folder (its socket, its lock).
    QStringList inRuntime() const
    {
        return QDir(runtime()).entryList({QStringLiteral("teravin-*")}, QDir::Files | QDir::System | QDir::Hidden);
    }

    // A copy ends by the signal the desktop sends at logout or shutdown, the
    // way it ends when its window closes: nothing said, nothing left behind.
    void endsCleanly(TiedProcess &copy, int signal)
    {
        ::kill(pid_t(copy.processId()), signal);
        ASSERT_TRUE(copy.waitForFinished(30000));
        EXPECT_EQ(copy.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(copy.exitCode(), 0);
        EXPECT_EQ(copy.readAllStandardOutput() + copy.readAllStandardError(), QByteArray());
        EXPECT_FALSE(folderHeld());
        EXPECT_EQ(inRuntime().filter(QStringLiteral(".socket")), QStringList());
    }

    // Whether a process holds the data folder, as a running copy does.
    bool folderHeld() const
    {
        const int fd = ::open(QFile::encodeName(folder()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return busy;
    }

    // Two launches on one data folder, `apartMs` apart, `times` times over:
    // one of the two ends by itself, quietly after handing over or saying
    // why it cannot run; both running on would be two writers of one world.
    void launchPairs(const QProcessEnvironment &env, int times, int apartMs = 0)
    {
        for (int pair = 0; pair < times; ++pair) {
            SCOPED_TRACE("pair " + std::to_string(pair + 1));
            const auto first = start(env);
            QThread::msleep(apartMs);
            const auto second = start(env);
            QDeadlineTimer deadline(30000);
            bool ended = false;
            while (!ended && !deadline.hasExpired())
                ended = first->waitForFinished(25) || second->waitForFinished(25);
            EXPECT_TRUE(ended) << "two copies run on one data folder";
            for (const auto &copy : {first, second}) {
                copy->waitForFinished(0);
                if (copy->state() != QProcess::NotRunning)
                    continue;
                const QByteArray said = copy->readAllStandardOutput() + copy->readAllStandardError();
                EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
                EXPECT_TRUE((copy->exitCode() == 0 && said.isEmpty()) ||
                            (copy->exitCode() == 1 && (said == unreachable || said == outOfReach || said == heldElsewhere ||
                                                       said.startsWith("Não foi possível bloquear a pasta de dados"))))
                    << copy->exitCode() << said.constData();
            }
            for (const auto &copy : {first, second})
                if (copy->state() == QProcess::Running) {
                    ::kill(pid_t(copy->processId()), SIGTERM);
                    EXPECT_TRUE(copy->waitForFinished(30000));
                }
            running.removeAll(first);
            running.removeAll(second);
            if (::testing::Test::HasFailure())
                return;
        }
    }
};

int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// What the runtime files of `dataFolder` are called, without their ending:
// named after the folder's device and inode, so anyone who can see the
// folder can tell.
QString namedAfter(const QString &dataFolder)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(dataFolder).constData(), &st), 0);
    return QStringLiteral("teravin-") +
           QString::fromLatin1(
               QCryptographicHash::hash(QByteArray(QByteArray::number(qulonglong(st.st_dev)) + ':' +
                                                   QByteArray::number(qulonglong(st.st_ino))),
                                        QCryptographicHash::Sha256)
                   .toHex()
                   .left(24));
}

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// Answers on a local socket as a running copy does, from a thread of its
// own, and counts the requests: a socket someone left, or put, there.
class Answerer {
public:
    explicit Answerer(const QString &path) : m_fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(address.sun_path, name.constData(), std::min<size_t>(size_t(name.size()), sizeof address.sun_path - 1));
        listening = m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
                    ::listen(m_fd, 8) == 0;
        m_thread = std::thread([this] { serve(); });
    }
    ~Answerer()
    {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }

    bool listening = false;
    std::atomic_int requests = 0;

private:
    void serve()
    {
        while (!m_stop) {
            pollfd waiting{m_fd, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0)
                continue;
            const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            std::string line;
            pollfd reading{peer, POLLIN, 0};
            char bytes[64];
            while (line.find('\n') == std::string::npos && line.size() < sizeof bytes && ::poll(&reading, 1, 2000) > 0) {
                const ssize_t n = ::read(peer, bytes, sizeof bytes);
                if (n <= 0)
                    break;
                line.append(bytes, size_t(n));
            }
            if (line == "activate\n") {
                ++requests;
                [[maybe_unused]] const ssize_t n = ::write(peer, "ok\n", 3);
            }
            ::close(peer);
        }
    }

    int m_fd;
    std::atomic_bool m_stop = false;
    std::thread m_thread;
};

} // namespace

TEST_F(Desktop, ASecondLaunchHandsOverOrSaysWhyAndNeverWrites)
{
    const auto first = start();
    waitUntilSettled();
    const Snapshot before = snapshot();
    ASSERT_TRUE(before.contains(QStringLiteral("world.sqlite")));
    // The copy holds the folder itself: no lock file stands in it.
    EXPECT_TRUE(folderHeld());
    EXPECT_FALSE(before.contains(QStringLiteral(".teravin.lock")));
    // Every file the program made is for its owner alone, its lock too.
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        EXPECT_EQ(modeOf(folder() + QLatin1Char('/') + it.key()), 0600) << it.key().toStdString();
    for (const QString &name : inRuntime().filter(QStringLiteral(".lock")))
        EXPECT_EQ(modeOf(runtime() + QLatin1Char('/') + name), 0600) << name.toStdString();

    // The running copy answers: the second launch ends at once, quietly.
    const Output handedOver = launch();
    EXPECT_FALSE(handedOver.crashed);
    EXPECT_EQ(handedOver.code, 0);
    EXPECT_EQ(handedOver.out + handedOver.err, QByteArray());
    EXPECT_EQ(snapshot(), before);

    // A running copy that cannot answer (stopped): the launch says so.
    ::kill(pid_t(first->processId()), SIGSTOP);
    const Output refused = launch();
    ::kill(pid_t(first->processId()), SIGCONT);
    EXPECT_FALSE(refused.crashed);
    EXPECT_EQ(refused.code, 1);
    EXPECT_EQ(refused.err, unreachable);
    EXPECT_EQ(refused.out, QByteArray());
    EXPECT_EQ(snapshot(), before);

    // No core file could hold what the program keeps in memory.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(first->processId()));
    ASSERT_TRUE(limits.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\nMax core file size +0 +0 "))
                    .match(QString::fromUtf8(limits.readAll())).hasMatch());

    // The running copy itself printed nothing all along.
    endsCleanly(*first, SIGTERM);
}

TEST_F(Desktop, ALockLeftByAKilledCopyDoesNotLockTheUserOut)
{
    const auto killed = start();
    waitUntilSettled();
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(10000));

    const auto next = start();
    waitUntilSettled();
    EXPECT_EQ(next->state(), QProcess::Running);
    // The new copy holds the folder: a further launch hands over to it.
    const Output handedOver = launch();
    EXPECT_EQ(handedOver.code, 0);
    EXPECT_FALSE(handedOver.crashed);
}

TEST_F(Desktop, WithoutADisplayItSaysWhatToCheckAndWritesNothing)
{
    const Output o = launch(environment(QStringLiteral("xcb")));
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, QByteArray());
    const QString said = QString::fromUtf8(o.err);
    EXPECT_TRUE(said.startsWith(QStringLiteral("Não foi possível ligar a um ecrã gráfico, e o Teravin Beta precisa de um "
                                               "para abrir a janela. Abre-o dentro de uma sessão gráfica, ou confirma as "
                                               "variáveis de ambiente DISPLAY (X11) ou WAYLAND_DISPLAY (Wayland) e, se estiver "
                                               "definida, QT_QPA_PLATFORM.\nDetalhe, nas palavras do Qt (em inglês): ")))
        << said.toStdString();
    EXPECT_FALSE(QFile::exists(folder()));
}

TEST_F(Desktop, NoLeftoverLockFileLocksTheUserOutNorLetsASecondCopyIn)
{
    // A process that has ended, on this computer.
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        _exit(0);
    ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
    const QByteArray here = QSysInfo::machineHostName().toUtf8() + '\n' + QSysInfo::machineUniqueId() + '\n';
    const std::pair<const char *, QByteArray> leftovers[] = {
        {"empty", QByteArray()},
        {"garbage", QByteArray("\xff\xfe lixo\0\n\n", 10)},
        {"another computer", "4242\nTeravin Beta\noutro-portatil\n0123456789abcdef0123456789abcdef\n"},
        {"a process that ended", QByteArray::number(ended) + "\nTeravin Beta\n" + here},
    };
    ASSERT_TRUE(QDir().mkpath(folder()));

    // No copy runs: the program opens, and leaves the old file as it was.
    for (const auto &[name, bytes] : leftovers) {
        SCOPED_TRACE(name);
        put(lockFile(), bytes);
        QFile::setPermissions(lockFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther);
        const ino_t planted = inodeOf(lockFile());
        const auto copy = start();
        waitUntilSettled();
        EXPECT_TRUE(folderHeld());
        endsCleanly(*copy, SIGTERM);
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
        EXPECT_EQ(lock.readAll(), bytes);
        EXPECT_EQ(inodeOf(lockFile()), planted);
        EXPECT_EQ(modeOf(lockFile()), 0644);
    }

    // A copy runs, and its lock file was replaced by a leftover (a data
    // folder restored from a copy): a launch still hands over to it, and
    // writes nothing.
    const auto copy = start();
    waitUntilSettled();
    for (const auto &[name, bytes] : leftovers) {
        SCOPED_TRACE(name);
        put(lockFile() + QStringLiteral(".new"), bytes);
        ASSERT_TRUE(QFile::remove(lockFile()));
        ASSERT_TRUE(QFile::rename(lockFile() + QStringLiteral(".new"), lockFile()));
        const Snapshot before = snapshot();
        const Output o = launch();
        EXPECT_EQ(o.code, 0);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.out + o.err, QByteArray());
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(copy->state(), QProcess::Running);
    }
}

namespace {
// Everything at `path` (a file's bytes, a folder's files, a link's target),
// to tell that it was left as it was.
Snapshot contentsOf(const QString &path)
{
    const QFileInfo at(path);
    if (at.isSymLink())
        return {{QStringLiteral("->"), QFile::encodeName(at.symLinkTarget())}};
    if (!at.exists())
        return {};
    if (!at.isDir()) {
        QFile f(path);
        return {{QString(), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?")}};
    }
    Snapshot files;
    QDirIterator it(path, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        files.insert(QDir(path).relativeFilePath(file), f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("?"));
    }
    return files;
}

// Removes whatever is at `path`; a link, never what it names.
void clear(const QString &path)
{
    const QFileInfo at(path);
    if (at.isDir() && !at.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}
} // namespace

// Whatever an earlier version left where its lock file went, while no copy
// runs, is left as it was: a file the user cannot open (its rights shut its
// owner out, or another account left it: faulty-folder shows it so to root
// too), a link (and what it names), a folder. None keeps this copy out, and
// none is a trouble to tell.
TEST_F(Desktop, WhateverIsLeftAtTheOldLockFilesPlaceIsLeftAlone)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString outside = dir.filePath(QStringLiteral("fora"));
    const QByteArray lockPath = QFile::encodeName(lockFile());
    const auto unopenable = [&](int mode, bool anotherAccount) {
        put(lockFile(), "4242\nTeravin Beta\n");
        ASSERT_EQ(::chmod(lockPath.constData(), mode_t(mode)), 0);
        if (anotherAccount && ::geteuid() == 0) {
            ASSERT_EQ(::chown(lockPath.constData(), 65534, 65534), 0);
        }
    };
    struct Case {
        const char *name;
        std::function<void()> leave;
        bool denied = false;
    };
    const Case cases[] = {
        {"an old lock of ours", [&] { put(lockFile(), "4242\nTeravin Beta\n"); }},
        {"a lock whose rights shut its owner out", [&] { unopenable(0000, false); }, true},
        {"another account's lock", [&] { unopenable(0600, true); }, true},
        {"a link to a file", [&] {
             put(outside, "fora");
             ASSERT_TRUE(QFile::link(outside, lockFile()));
         }},
        {"a link to a folder", [&] {
             ASSERT_TRUE(QDir().mkpath(outside));
             put(outside + QStringLiteral("/nota"), "fora");
             ASSERT_TRUE(QFile::link(outside, lockFile()));
         }},
        {"a link to nothing", [&] { ASSERT_TRUE(QFile::link(outside, lockFile())); }},
        {"a folder", [&] {
             ASSERT_TRUE(QDir().mkpath(lockFile()));
             put(lockFile() + QStringLiteral("/nota"), "minha");
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear(lockFile());
        clear(outside);
        c.leave();
        const Snapshot beyond = contentsOf(outside);
        const Snapshot inPlace = contentsOf(lockFile());
        const int mode = modeOf(lockFile());
        if (c.denied)
            faulty_folder_set(lockPath.constData(), FAULTY_FOLDER_DENIED);
        {
            SingleInstance instance(folder());
            ASSERT_EQ(instance.claim(1000), SingleInstance::Claim::first);
            EXPECT_EQ(instance.trouble(), SingleInstance::Trouble::none);
            EXPECT_EQ(instance.troubleText(), QString());
            EXPECT_TRUE(folderHeld());
        }
        faulty_folder_set(nullptr, FAULTY_FOLDER_OFF);
        EXPECT_FALSE(folderHeld());
        EXPECT_EQ(contentsOf(outside), beyond);
        EXPECT_EQ(contentsOf(lockFile()), inPlace);
        EXPECT_EQ(modeOf(lockFile()), mode);
    }
    clear(lockFile());
}

// The same in the program: an old lock file its user cannot open is no
// reason to stay out, and stays as it was.
TEST_F(Desktop, AnOldLockFileTheUserCannotOpenIsLeftAloneAtStart)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    put(lockFile(), "4242\nTeravin Beta\n");
    ASSERT_TRUE(QFile::setPermissions(lockFile(), {}));
    const ino_t planted = inodeOf(lockFile());
    QProcessEnvironment env = faulty("denied");
    env.insert(QStringLiteral("OMBREL_FAULTY_FOLDER"), lockFile());
    const auto copy = start(env);
    waitUntilSettled();
    EXPECT_TRUE(folderHeld());
    const Output again = launch();
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out + again.err, QByteArray());
    endsCleanly(*copy, SIGTERM);
    EXPECT_EQ(inodeOf(lockFile()), planted);
    EXPECT_EQ(modeOf(lockFile()), 0);
}

namespace {
// A process that holds the folder (or file) at `path` as a running copy
// does, until it goes; as `account` (root can become another account once
// it holds the lock, as a copy started by root holds it for root).
class Holder {
public:
    Holder(const QString &path, uid_t account)
    {
        int ready[2], stop[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(stop, O_CLOEXEC) != 0)
            return;
        const QByteArray name = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls between fork and exit.
            ::close(ready[0]);
            ::close(stop[1]);
            const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
            bool held = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (held && account != ::geteuid())
                held = ::setgroups(0, nullptr) == 0 && ::setgid(gid_t(account)) == 0 && ::setuid(account) == 0;
            const char said = held ? '1' : '0';
            [[maybe_unused]] ssize_t n = ::write(ready[1], &said, 1);
            char end;
            n = ::read(stop[0], &end, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stop[0]);
        m_stop = stop[1];
        char said = '0';
        holding = m_pid > 0 && ::read(ready[0], &said, 1) == 1 && said == '1';
        ::close(ready[0]);
    }
    ~Holder()
    {
        if (m_stop >= 0)
            ::close(m_stop);
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool holding = false;

private:
    pid_t m_pid = -1;
    int m_stop = -1;
};

constexpr uid_t nobodyId = 65534;

QString accountOf(uid_t uid)
{
    const passwd *user = ::getpwuid(uid);
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(uid);
}
} // namespace

// A folder held by a process of another account is named by the table of
// held locks: that copy cannot be asked for its window, so the launch says
// whose it is at once; one of this account's is waited for as ever, and,
// having no socket this launch can reach, is said to be out of its reach.
// Either way nothing is made or changed in the folder.
TEST_F(Desktop, AFolderHeldByAnotherAccountIsNamedAndOnesOwnIsWaitedFor)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    put(lockFile(), "4242\nTeravin Beta\n");
    QString runtimeLock = SingleInstance::socketPath(folder());
    runtimeLock.replace(QStringLiteral(".socket"), QStringLiteral(".lock"));
    struct Case {
        const char *name;
        uid_t holder;
        SingleInstance::Claim claim;
        QString told;
    };
    const Case cases[] = {
        {"another account's copy", nobodyId, SingleInstance::Claim::otherAccount,
         SingleInstance::otherAccountText(accountOf(nobodyId))},
        {"a copy of this account", ::geteuid(), SingleInstance::Claim::outOfReach, SingleInstance::outOfReachText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.holder != ::geteuid() && ::geteuid() != 0)
            continue; // only root can hold a lock as another account
        const Snapshot before = snapshot();
        const Holder holder(folder(), c.holder);
        ASSERT_TRUE(holder.holding);
        {
            SingleInstance instance(folder());
            EXPECT_EQ(instance.claim(300), c.claim);
            EXPECT_EQ(instance.refusalText(), c.told);
        }
        EXPECT_EQ(snapshot(), before);
        EXPECT_TRUE(folderHeld());
    }
    clear(lockFile());
}

// The same in the program: a launch beside another account's copy says
// whose it is, and writes nothing.
TEST_F(Desktop, ALaunchBesideAnotherAccountsCopySaysWhoseItIsAndWritesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hold a lock as another account";
    const auto earlier = start();
    waitUntilSettled();
    endsCleanly(*earlier, SIGTERM);
    const Holder holder(folder(), nobodyId);
    ASSERT_TRUE(holder.holding);
    const Snapshot before = snapshot();

    const Output o = launch();
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, QByteArray());
    EXPECT_EQ(QString::fromUtf8(o.err),
              QStringLiteral("O Teravin Beta já está aberto com estes dados noutra conta deste computador («%1»). Fecha-o "
                             "nessa conta e tenta de novo: duas janelas com os mesmos dados gravariam uma por cima da "
                             "outra.\n")
                  .arg(accountOf(nobodyId)));
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(inRuntime().filter(QStringLiteral(".socket")), QStringList());
}

namespace {
// The program's environment without the session's runtime folder, and with
// the cache where the home folder keeps it.
QProcessEnvironment withoutSession(QProcessEnvironment env, const QString &home)
{
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.remove(QStringLiteral("XDG_CACHE_HOME"));
    env.insert(QStringLiteral("HOME"), home);
    return env;
}
} // namespace

// A data folder whose file system keeps no locks: with a runtime folder the
// copy runs on the lock beside its socket, and a second launch hands over;
// without one (none from the session, and the cache is no folder) it could
// hold no lock at all, so it does not open, and says why; the data are not
// touched.
TEST_F(Desktop, AFolderThatKeepsNoLocksRunsOnTheSecondLockOrNotAtAll)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    const auto earlier = start();
    waitUntilSettled();
    endsCleanly(*earlier, SIGTERM);
    const QProcessEnvironment noLocks = faulty("nolock");

    const auto copy = start(noLocks);
    waitUntilSettled();
    EXPECT_FALSE(folderHeld());
    const Output again = launch(noLocks);
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out + again.err, QByteArray());
    EXPECT_EQ(copy->state(), QProcess::Running);
    endsCleanly(*copy, SIGTERM);

    clear(home + QStringLiteral("/.cache"));
    put(home + QStringLiteral("/.cache"), "não é uma pasta");
    const Snapshot before = snapshot();
    const Output o = launch(withoutSession(noLocks, home));
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.code, 1);
    EXPECT_EQ(o.out, QByteArray());
    EXPECT_EQ(QString::fromUtf8(o.err),
              QStringLiteral("Não foi possível bloquear a pasta de dados «%1», e não há nenhuma pasta só tua onde guardar "
                             "outro bloqueio (a da sessão, XDG_RUNTIME_DIR, ou «%2/.cache/Teravin-Beta», que tem de ser "
                             "tua, sem ligações e sem escrita para outros). Sem bloqueio nenhum, duas janelas do Teravin "
                             "Beta gravariam uma por cima da outra, por isso o Teravin Beta não abre. Detalhe: %3\n")
                  .arg(folder(), home, QStringLiteral("o sistema de ficheiros não permite esta operação")));
    EXPECT_EQ(snapshot(), before);
    QFile::remove(home + QStringLiteral("/.cache"));
}

// Without a runtime folder from the session, under a home folder so long
// that the socket's full path fits no socket address: a second launch
// still finds the running copy and hands over.
TEST_F(Desktop, UnderALongHomeFolderASecondLaunchStillHandsOver)
{
    const QString home = dir.filePath(QStringLiteral("home/") + QString(90, QLatin1Char('h')));
    ASSERT_TRUE(QDir().mkpath(home));
    const QString own = home + QStringLiteral("/.cache/Teravin-Beta");
    ASSERT_GT(QFile::encodeName(own + QStringLiteral("/teravin-") + QString(24, QLatin1Char('0')) + QStringLiteral(".socket")).size(),
              107);
    const QProcessEnvironment env = withoutSession(environment(), home);
    const auto first = start(env);
    QDeadlineTimer deadline(30000);
    while (QDir(own).entryList({QStringLiteral("teravin-*.socket")}, QDir::System | QDir::Hidden).isEmpty()) {
        ASSERT_FALSE(deadline.hasExpired()) << "the copy never listened";
        ASSERT_FALSE(first->waitForFinished(100)) << first->readAllStandardError().constData();
    }
    const Output again = launch(env);
    EXPECT_FALSE(again.crashed);
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out + again.err, QByteArray());
    EXPECT_EQ(first->state(), QProcess::Running);
    ::kill(pid_t(first->processId()), SIGTERM);
    ASSERT_TRUE(first->waitForFinished(30000));
    EXPECT_EQ(first->exitCode(), 0);
    EXPECT_EQ(QDir(own).entryList({QStringLiteral("teravin-*.socket")}, QDir::System | QDir::Hidden), QStringList());
}

// Two launches on one data folder, at once or a few seconds apart, over
// every kind of thing an earlier version may have left at its lock file's
// place (30 pairs each), and in every state the runtime folder and the
// cache may be left in: never two writers, and what was left stays as it
// was. At most one runs on; one that ends hands over quietly or says why.
TEST_F(Desktop, NoPairOfLaunchesGivesTwoWriters)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString cache = home + QStringLiteral("/.cache");
    const QString longHome = home + QLatin1Char('/') + QString(90, QLatin1Char('h'));
    const QString elsewhere = dir.filePath(QStringLiteral("outra"));
    const QString outside = dir.filePath(QStringLiteral("fora"));
    const QProcessEnvironment plain = environment();
    const QProcessEnvironment noSession = withoutSession(plain, home);
    QProcessEnvironment denied = faulty("denied");
    denied.insert(QStringLiteral("OMBREL_FAULTY_FOLDER"), lockFile());
    const QByteArray lockPath = QFile::encodeName(lockFile());
    const auto killedCopy = [&] {
        const auto killed = start();
        waitUntilSettled();
        killed->kill();
        ASSERT_TRUE(killed->waitForFinished(10000));
    };
    const auto folderAtLock = [&] {
        ASSERT_TRUE(QDir().mkpath(lockFile()));
        put(lockFile() + QStringLiteral("/nota"), "minha");
    };
    const auto noCache = [&] { put(cache, "não é uma pasta"); };
    struct Case {
        const char *name;
        std::function<void()> plant;
        QProcessEnvironment env;
        int apartMs;
        int pairs;
    };
    const Case cases[] = {
        {"nothing left", [] {}, plain, 0, 30},
        {"an old lock file of ours", [&] { put(lockFile(), "4242\nTeravin Beta\n"); }, plain, 0, 30},
        {"a lock the user cannot open", [&] {
             put(lockFile(), "4242\nTeravin Beta\n");
             ASSERT_EQ(::chmod(lockPath.constData(), 0), 0);
         }, denied, 0, 30},
        {"another account's lock", [&] {
             put(lockFile(), "4242\nTeravin Beta\n");
             ASSERT_EQ(::chmod(lockPath.constData(), 0600), 0);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(lockPath.constData(), nobodyId, gid_t(nobodyId)), 0);
             }
         }, denied, 0, 30},
        {"a link", [&] {
             put(outside, "fora");
             ASSERT_TRUE(QFile::link(outside, lockFile()));
         }, plain, 0, 30},
        {"a folder where the lock went", folderAtLock, plain, 0, 30},
        {"a user's lock, and no runtime folder", [&] {
             put(lockFile(), "4242\nTeravin Beta\n");
             ASSERT_EQ(::chmod(lockPath.constData(), 0), 0);
             noCache();
         }, withoutSession(denied, home), 0, 5},
        {"a copy killed before", killedCopy, plain, 0, 1},
        {"a folder where the lock went, and no runtime folder", [&] {
             folderAtLock();
             noCache();
         }, noSession, 0, 1},
        {"the cache's folder in place of the session's", [] {}, noSession, 0, 1},
        {"no runtime folder at all", noCache, noSession, 0, 1},
        {"no runtime folder at all, 4 s apart", noCache, noSession, 4000, 1},
        {"the cache a link to another folder", [&] {
             ASSERT_TRUE(QDir().mkpath(elsewhere));
             ASSERT_EQ(::chmod(QFile::encodeName(elsewhere).constData(), 0777), 0);
             ASSERT_TRUE(QFile::link(elsewhere, cache));
         }, noSession, 0, 1},
        {"the cache anyone may write in", [&] {
             ASSERT_TRUE(QDir().mkpath(cache));
             ASSERT_EQ(::chmod(QFile::encodeName(cache).constData(), 0777), 0);
         }, noSession, 0, 1},
        {"a long home folder", [&] { ASSERT_TRUE(QDir().mkpath(longHome)); }, withoutSession(plain, longHome), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear(lockFile());
        clear(cache);
        clear(elsewhere);
        clear(longHome);
        clear(outside);
        ASSERT_TRUE(QDir().mkpath(folder()));
        c.plant();
        const Snapshot left = contentsOf(lockFile());
        const ino_t planted = inodeOf(lockFile());
        launchPairs(c.env, c.pairs, c.apartMs);
        EXPECT_EQ(inodeOf(lockFile()), planted);
        EXPECT_EQ(contentsOf(lockFile()), left);
        if (HasFailure())
            break;
    }
    clear(lockFile());
    clear(cache);
    clear(elsewhere);
    clear(longHome);
    clear(outside);
}

// A copy that cannot listen for later launches (something that is no
// socket stands where its socket goes) says so, rather than leave every
// later launch to wait and say that it did not answer.
TEST_F(Desktop, ACopyThatCannotListenSaysSo)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString socket = SingleInstance::socketPath(folder());
    ASSERT_FALSE(socket.isEmpty());
    ASSERT_TRUE(QDir().mkpath(socket));
    put(socket + QStringLiteral("/nota"), "minha");
    {
        SingleInstance instance(folder());
        ASSERT_EQ(instance.claim(1000), SingleInstance::Claim::first);
        EXPECT_FALSE(instance.listen());
    }
    EXPECT_EQ(contentsOf(socket), Snapshot({{QStringLiteral("nota"), "minha"}}));
    EXPECT_EQ(SingleInstance::listeningText(),
              QStringLiteral("Não foi possível preparar o canal por onde uma nova abertura do Teravin Beta encontra esta "
                             "janela: se o abrires de novo enquanto esta estiver aberta, essa abertura diz que o Teravin "
                             "Beta não respondeu e fecha-se sem tocar nos dados."));
    clear(socket);
}

// Without the session's runtime folder (after "su -", or over ssh without
// a login session) the socket and the second lock go to a folder of the
// user's own, for the user alone: what another user puts in the shared
// temporary folder, under the names they would have had there, neither
// keeps a launch out nor ends it.
TEST_F(Desktop, WithoutARuntimeFolderNothingInASharedFolderStopsALaunch)
{
    const QString shared = dir.filePath(QStringLiteral("tmp"));
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString there = shared + QLatin1Char('/') + namedAfter(folder());
    // The per-user folder a library would fall back to, taken first.
    if (const passwd *user = ::getpwuid(::geteuid()))
        put(shared + QStringLiteral("/runtime-") + QString::fromLocal8Bit(user->pw_name), "");
    QProcessEnvironment env = environment();
    env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    env.insert(QStringLiteral("TMPDIR"), shared);
    const QString own = dir.filePath(QStringLiteral("home/.cache/Teravin-Beta"));

    for (const bool lockHeld : {true, false}) {
        SCOPED_TRACE(lockHeld ? "a lock held there" : "a socket that answers there");
        int held = -1;
        std::unique_ptr<Answerer> answerer;
        if (lockHeld) {
            held = ::open(QFile::encodeName(there + QStringLiteral(".lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(held, 0);
            ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
        } else {
            answerer = std::make_unique<Answerer>(there + QStringLiteral(".socket"));
            ASSERT_TRUE(answerer->listening);
        }
        const QStringList planted = QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

        const auto copy = start(env);
        waitUntilAnswering(own);
        EXPECT_FALSE(copy->waitForFinished(0));
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 07777, 0700u);
        const Output again = launch(env);
        EXPECT_EQ(again.code, 0);
        EXPECT_EQ(again.out + again.err, QByteArray());
        EXPECT_FALSE(copy->waitForFinished(0));
        EXPECT_EQ(QDir(shared).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot), planted);
        if (answerer) {
            EXPECT_EQ(answerer->requests, 0);
        }

        ::kill(pid_t(copy->processId()), SIGTERM);
        ASSERT_TRUE(copy->waitForFinished(30000));
        EXPECT_EQ(copy->exitCode(), 0);
        EXPECT_EQ(QDir(own).entryList({QStringLiteral("teravin-*.socket")}, QDir::System | QDir::Hidden), QStringList());
        if (held >= 0)
            ::close(held);
        answerer.reset();
        QFile::remove(there + QStringLiteral(".lock"));
        QFile::remove(there + QStringLiteral(".socket"));
    }
}

// Where the socket and the second lock go: the session's runtime folder
// when it is the user's alone, or else a folder in the user's own cache
// made for them alone, reached from the home folder through folders of the
// user's own that no one else may write in; a folder anybody else owns or
// may write in, or a link, on the way or in its place, is never used, nor
// changed, and nothing is made in it.
TEST_F(Desktop, TheSocketGoesOnlyToAFolderForTheUserAlone)
{
    const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray cacheHome = qgetenv("XDG_CACHE_HOME");
    const QByteArray homeWas = qgetenv("HOME");
    const QString home = dir.filePath(QStringLiteral("home"));
    const auto restore = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", session);
        qputenv("HOME", homeWas);
        if (cacheHome.isNull())
            qunsetenv("XDG_CACHE_HOME");
        else
            qputenv("XDG_CACHE_HOME", cacheHome);
    });
    qputenv("HOME", QFile::encodeName(home));
    const QString cache = home + QStringLiteral("/.cache");
    const QString own = cache + QStringLiteral("/Teravin-Beta");
    const QString elsewhere = dir.filePath(QStringLiteral("outra"));
    const QString shared = dir.filePath(QStringLiteral("partilhada"));
    const uid_t me = ::geteuid();
    const uid_t another = 65534;
    const auto folderAt = [](const QString &path, mode_t mode, uid_t owner) {
        ASSERT_TRUE(QDir().mkpath(path));
        const QByteArray name = QFile::encodeName(path);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
        ASSERT_EQ(::chown(name.constData(), owner, gid_t(-1)), 0);
    };
    const auto sessionAt = [&](const QByteArray &path) { qputenv("XDG_RUNTIME_DIR", path); };
    const QByteArray runtimeName = QFile::encodeName(runtime());
    const auto cacheLinkedTo = [&](const QString &target, mode_t mode, uid_t owner) {
        folderAt(target, mode, owner);
        ASSERT_TRUE(QFile::link(target, cache));
    };

    enum class Uses { session, own, none };
    struct Case {
        const char *name;
        std::function<void()> plant;
        Uses uses;
        bool anotherAccount;
    };
    const Case cases[] = {
        {"the session's folder, the user's alone", [&] { sessionAt(runtimeName); }, Uses::session, false},
        {"no session folder", [] {}, Uses::own, false},
        {"a session folder named relatively", [&] { sessionAt("runtime"); }, Uses::own, false},
        {"a session folder others may write in", [&] {
             folderAt(runtime(), 0777, me);
             sessionAt(runtimeName);
         }, Uses::own, false},
        {"another user's session folder", [&] {
             folderAt(runtime(), 0700, another);
             sessionAt(runtimeName);
         }, Uses::own, true},
        {"a cache folder the user left readable to others", [&] { folderAt(own, 0755, me); }, Uses::own, false},
        {"a cache folder the group may write in", [&] { folderAt(own, 0770, me); }, Uses::none, false},
        {"a cache folder anyone may write in", [&] { folderAt(own, 01777, me); }, Uses::none, false},
        {"another user's cache folder", [&] { folderAt(own, 0700, another); }, Uses::none, true},
        {"a link to another user's folder", [&] {
             folderAt(elsewhere, 0700, another);
             ASSERT_TRUE(QDir().mkpath(cache));
             ASSERT_TRUE(QFile::link(elsewhere, own));
         }, Uses::none, true},
        {"the user's cache anyone may write in", [&] { folderAt(cache, 0777, me); }, Uses::none, false},
        {"the user's cache a link to a folder of the user's own", [&] { cacheLinkedTo(elsewhere, 0700, me); },
         Uses::none, false},
        {"the user's cache a link into another user's folder anyone may write in",
         [&] { cacheLinkedTo(elsewhere, 0777, another); }, Uses::none, true},
        {"a home folder others may write in", [&] { folderAt(home, 0777, me); }, Uses::none, false},
        {"a cache outside the home folder, in a folder anyone may write in", [&] {
             folderAt(shared, 01777, me);
             qputenv("XDG_CACHE_HOME", QFile::encodeName(shared + QStringLiteral("/cache")));
         }, Uses::none, false},
    };
    // What stands at a path (nothing, or its kind, rights and owner) and
    // what a folder there holds.
    const auto stateOf = [](const QString &path) {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return QStringList{QStringLiteral("-")};
        QStringList state{QString::number(st.st_mode, 8), QString::number(st.st_uid)};
        if (S_ISDIR(st.st_mode))
            state += QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return state;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.anotherAccount && me != 0)
            continue; // only root can leave a folder to another account
        clear(cache);
        clear(elsewhere);
        clear(shared);
        folderAt(home, 0700, me);
        folderAt(runtime(), 0700, me);
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        c.plant();
        QMap<QString, QStringList> planted;
        for (const QString &path : QStringList{home, cache, own, elsewhere, shared, shared + QStringLiteral("/cache")})
            planted.insert(path, stateOf(path));

        const QString chosen = SingleInstance::runtimeFolder();
        switch (c.uses) {
        case Uses::session:
            EXPECT_EQ(chosen, runtime());
            break;
        case Uses::own: {
            EXPECT_EQ(chosen, own);
            struct stat st {};
            EXPECT_EQ(::lstat(QFile::encodeName(own).constData(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_uid, me);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
            break;
        }
        case Uses::none:
            EXPECT_EQ(chosen, QString());
            EXPECT_EQ(SingleInstance::socketPath(folder()), QString());
            for (auto it = planted.cbegin(); it != planted.cend(); ++it)
                EXPECT_EQ(stateOf(it.key()), it.value()) << it.key().toStdString();
            break;
        }
    }
    clear(cache);
    clear(elsewhere);
    clear(shared);
    folderAt(home, 0700, me);
    folderAt(runtime(), 0700, me);
}

// A socket that answers while no copy holds the lock beside it (left by a
// copy of an older version, or put there) is no running copy: the launch
// takes its place and runs, and later launches hand over to it.
TEST_F(Desktop, ASocketThatAnswersForNoRunningCopyIsTakenOver)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString socket = runtime() + QLatin1Char('/') + namedAfter(folder()) + QStringLiteral(".socket");
    Answerer leftover(socket);
    ASSERT_TRUE(leftover.listening);
    const ino_t planted = inodeOf(socket);

    const auto copy = start();
    QDeadlineTimer deadline(30000);
    bool ended = false;
    while (!ended && inodeOf(socket) == planted && !deadline.hasExpired())
        ended = copy->waitForFinished(50);
    ASSERT_FALSE(ended) << "the launch handed over to a socket no copy holds";
    waitUntilSettled();
    const Output again = launch();
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out + again.err, QByteArray());
    EXPECT_EQ(leftover.requests, 0);
    endsCleanly(*copy, SIGTERM);
}

// A data folder whose disk is read-only or full, shown by faulty-folder
// (root, as CI may run, is not stopped by a folder's rights).
struct Disk {
    const char *name;
    int mode;
};
const Disk readOnlyDisk{"readonly", FAULTY_FOLDER_READ_ONLY};
const Disk fullDisk{"full", FAULTY_FOLDER_FULL};

TEST_F(Desktop, AReadOnlyOrFullFolderWithAStaleLockOpensAndStillAnswers)
{
    for (const Disk &disk : {readOnlyDisk, fullDisk}) {
        SCOPED_TRACE(disk.name);
        // A copy killed on the folder leaves its lock and its socket.
        const auto killed = start();
        waitUntilSettled();
        killed->kill();
        ASSERT_TRUE(killed->waitForFinished(10000));
        const Snapshot before = snapshot();

        const auto copy = start(faulty(disk.name));
        waitUntilAnswering();
        const Output again = launch(faulty(disk.name));
        EXPECT_EQ(again.code, 0);
        EXPECT_EQ(again.out + again.err, QByteArray());
        EXPECT_EQ(copy->state(), QProcess::Running);
        // Nothing of the world was written over.
        EXPECT_EQ(snapshot(), before);
        ::kill(pid_t(copy->processId()), SIGTERM);
        ASSERT_TRUE(copy->waitForFinished(30000));
        EXPECT_EQ(copy->exitCode(), 0);
        EXPECT_EQ(copy->exitStatus(), QProcess::NormalExit);
    }
}

TEST_F(Desktop, ACopyOnAFolderThatTakesNoWritingStillAnswersTheNextLaunch)
{
    for (const Disk &disk : {fullDisk, readOnlyDisk}) {
        SCOPED_TRACE(disk.name);
        const auto earlier = start();
        waitUntilSettled();
        endsCleanly(*earlier, SIGTERM);

        const auto first = start(faulty(disk.name));
        // Launched as soon as the first has claimed the folder, while it is
        // still starting, on a folder that takes writing again (room was
        // made): it waits for the first and hands over, or says that the
        // first did not answer in time, but never starts a second writer.
        QDeadlineTimer deadline(30000);
        while (!folderHeld() && !deadline.hasExpired())
            QThread::msleep(5);
        const Snapshot before = snapshot();
        const Output soon = launch();
        EXPECT_FALSE(soon.crashed);
        EXPECT_TRUE(soon.code == 0 || (soon.code == 1 && (soon.err == unreachable || soon.err == outOfReach)))
            << soon.code << soon.err.constData();
        waitUntilAnswering();
        const Output later = launch();
        EXPECT_EQ(later.code, 0);
        EXPECT_EQ(later.out + later.err, QByteArray());
        Snapshot after = snapshot();
        EXPECT_EQ(after.keys(), before.keys());
        EXPECT_EQ(after.value(QStringLiteral("world.sqlite")), before.value(QStringLiteral("world.sqlite")));
        endsCleanly(*first, SIGTERM);
    }
}

// In the test's own process, on the same disks and on one that keeps no
// locks: the copy runs as the folder allows, holding the folder where it
// can and else the lock beside its socket, and the user is told why in
// Portuguese, with where the world and its backups are.
TEST_F(Desktop, AFolderThatTakesNoLockOrNoWritingOpensAsItAllowsAndSaysWhy)
{
    const QString world = folder() + QStringLiteral("/world.sqlite");
    const QString where = QStringLiteral("\nOs dados estão em «%1» e as cópias de segurança na pasta «%2/Backups».\nDetalhe: ")
                              .arg(world, folder());
    const Disk noLocks{"nolock", FAULTY_FOLDER_NO_LOCK};
    struct Case {
        Disk disk;
        bool oldLock;
        SingleInstance::Trouble trouble;
        std::optional<QString> told;
        bool writes;
    };
    const QString readOnly = QStringLiteral("O ficheiro do mundo só permite leitura: as alterações não podem ser gravadas.") +
                             where + QStringLiteral("tentativa de escrever numa base de dados só de leitura (código SQLite 8).");
    const QString noLock = QStringLiteral("Não foi possível bloquear a pasta de dados: nesta conta deste computador o Teravin "
                                          "Beta continua a abrir uma só vez, mas se estes dados forem abertos ao mesmo tempo "
                                          "noutra conta ou noutro computador, um pode gravar por cima do outro.") +
                           where.chopped(QStringLiteral("\nDetalhe: ").size());
    // A start-up that only rewrites what is stored writes nothing on the
    // full disk: its first change says so.
    const Case cases[] = {
        {readOnlyDisk, true, SingleInstance::Trouble::none, readOnly, false},
        {readOnlyDisk, false, SingleInstance::Trouble::none, readOnly, false},
        {fullDisk, true, SingleInstance::Trouble::none, std::nullopt, false},
        {fullDisk, false, SingleInstance::Trouble::none, std::nullopt, false},
        {noLocks, true, SingleInstance::Trouble::noLock, noLock, true},
    };
    const FixedClock clock{Days::local(2026, 12, 13, 10)};
    // The lock beside the socket, in this process's runtime folder: it keeps
    // a second copy out where the data folder takes no lock.
    ASSERT_TRUE(QDir().mkpath(folder()));
    QString runtimeLock = SingleInstance::socketPath(folder());
    runtimeLock.replace(QStringLiteral(".socket"), QStringLiteral(".lock"));
    const auto runtimeHeld = [&] {
        const int fd = ::open(QFile::encodeName(runtimeLock).constData(), O_RDONLY | O_CLOEXEC);
        const bool busy = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0)
            ::close(fd);
        return busy;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.disk.name) + (c.oldLock ? ", old lock" : ", no lock file"));
        {
            Store seed(Store::Options{folder(), &clock, nullptr});
            ASSERT_TRUE(committed(seed, [](World &w) { w.userName = QStringLiteral("Ana"); }));
        }
        { Store again(Store::Options{folder(), &clock, nullptr}); }
        QFile::remove(lockFile());
        if (c.oldLock)
            put(lockFile(), "999999\nTeravin Beta\n");
        const Snapshot before = snapshot();

        faulty_folder_set(QFile::encodeName(folder()).constData(), c.disk.mode);
        {
            SingleInstance instance(folder());
            ASSERT_EQ(instance.claim(1000), SingleInstance::Claim::first);
            EXPECT_EQ(instance.trouble(), c.trouble);
            EXPECT_TRUE(runtimeHeld());
            Store store(Store::Options{folder(), &clock, nullptr});
            store.warnAboutFolder(instance.troubleText());
            EXPECT_EQ(store.error(), c.told);
            EXPECT_EQ(store.world().userName, QStringLiteral("Ana"));
            EXPECT_EQ(committed(store, [](World &w) { w.userName = QStringLiteral("Rita"); }), c.writes);
            if (!c.writes) {
                EXPECT_TRUE(store.error());
            }
        }
        faulty_folder_set(nullptr, FAULTY_FOLDER_OFF);
        if (!c.writes) {
            EXPECT_EQ(snapshot(), before);
        }
        const Snapshot left = c.oldLock ? Snapshot{{QString(), "999999\nTeravin Beta\n"}} : Snapshot{};
        EXPECT_EQ(contentsOf(lockFile()), left);
        EXPECT_FALSE(runtimeHeld());
        EXPECT_FALSE(folderHeld());
    }

    // A start-up that must back the world up first, on the full disk: the
    // backup that could not be written is told, and no empty backup or
    // checkpoint stands for one that was made.
    const QString checkpoint = folder() + QStringLiteral("/teravin-rename-checkpoint");
    ASSERT_TRUE(QFile::remove(checkpoint));
    const QStringList backupsBefore = backups(folder());
    faulty_folder_set(QFile::encodeName(folder()).constData(), FAULTY_FOLDER_FULL);
    std::optional<QString> told;
    { told = Store(Store::Options{folder(), &clock, nullptr}).error(); }
    faulty_folder_set(nullptr, FAULTY_FOLDER_OFF);
    ASSERT_TRUE(told);
    EXPECT_TRUE(told->startsWith(
        QStringLiteral("O disco está cheio: não foi possível escrever o ficheiro «%1/Backups/world-").arg(folder())))
        << told->toStdString();
    EXPECT_TRUE(told->endsWith(QStringLiteral(".json». Liberta espaço e tenta de novo."))) << told->toStdString();
    EXPECT_FALSE(QFile::exists(checkpoint));
    EXPECT_EQ(backups(folder()), backupsBefore);
}

// Logout and shutdown (SIGTERM, SIGHUP) and Ctrl-C (SIGINT), sent while
// the start-up saves a large world: each save under way finishes, the row
// holds the finished start-up, the program ends with status 0, and its lock
// and socket are gone.
TEST_F(Desktop, LogoutShutdownAndCtrlCEndItCleanlyAfterTheSaveUnderWay)
{
    const QString path = folder() + QStringLiteral("/world.sqlite");
    const qsizetype tasks = 30000;
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        ASSERT_TRUE(QDir(folder()).removeRecursively());
        // A world from before the product version, never backed up: the
        // start-up backs it up, upgrades and saves it three times.
        { Store seed(Store::Options{folder(), nullptr, nullptr}); }
        {
            Database db(path);
            World w = db.load();
            w.productVersion.reset();
            WorkspaceData work = w.workspace();
            for (qsizetype i = 0; i < tasks; ++i)
                work.tasks.append(WorkTask(QStringLiteral("Tarefa %1 com um título de tamanho habitual").arg(i)));
            w.work = work;
            db.save(w);
        }
        QFile::remove(folder() + QStringLiteral("/teravin-rename-checkpoint"));

        const auto copy = start();
        // The first backup is written: the saves are under way.
        QDeadlineTimer deadline(60000);
        while (backups(folder()).isEmpty() && copy->state() == QProcess::Running && !deadline.hasExpired())
            QThread::usleep(500);
        endsCleanly(*copy, signal);
        World stored;
        ASSERT_NO_THROW(stored = Database(path).load());
        EXPECT_EQ(stored.productVersion, 1);
        EXPECT_GE(stored.workspace().tasks.size(), tasks);
        EXPECT_FALSE(QFile::exists(path + QStringLiteral("-journal")));
    }
}

namespace {
// Whether a command of the system runs as a test needs it to (a container
// may refuse namespaces, mounts or loop devices).
bool runs(const QString &command, const QStringList &arguments, QByteArray *said = nullptr)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(command, arguments);
    const bool ok = p.waitForStarted(10000) && p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
    if (said)
        *said = p.readAll().trimmed();
    return ok;
}

// Runs the command after it in a pid namespace of its own, with its own /proc.
const QStringList ownPidNamespace{QStringLiteral("unshare"), QStringLiteral("--pid"), QStringLiteral("--fork"),
                                  QStringLiteral("--mount-proc")};
// Runs the command after it with an empty folder over /proc.
const QStringList withoutProc{QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("sh"),
                              QStringLiteral("-c"), QStringLiteral("mount -t tmpfs none /proc && exec \"$0\"")};
} // namespace

// A holder the table of held locks does not show this launch (the launch
// in a pid namespace of its own, or with /proc covered) still keeps it out:
// it waits for an answer, then says that another copy holds the folder and
// names no account. One the table shows (the holder in a pid namespace of
// its own) is this account's, as the launch says. Nothing is written.
TEST_F(Desktop, AHolderTheSystemDoesNotShowStillKeepsALaunchOut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can make pid and mount namespaces here";
    if (!runs(ownPidNamespace.first(), ownPidNamespace.mid(1) + QStringList{QStringLiteral("true")}))
        GTEST_SKIP() << "this machine refuses a pid namespace (unshare --pid --fork --mount-proc)";
    if (!runs(withoutProc.first(), withoutProc.mid(1) + QStringList{QStringLiteral("true")}))
        GTEST_SKIP() << "this machine refuses a tmpfs over /proc in a mount namespace (unshare --mount)";
    const auto earlier = start();
    waitUntilSettled();
    endsCleanly(*earlier, SIGTERM);
    const QStringList holdIt{QStringLiteral("flock"), QStringLiteral("-x"), QStringLiteral("-n"), folder(),
                             QStringLiteral("sleep"), QStringLiteral("600")};
    struct Case {
        const char *name;
        QStringList holder;
        QStringList launch;
        QByteArray told;
    };
    const Case cases[] = {
        {"the launch in a pid namespace of its own", holdIt, ownPidNamespace, heldElsewhere},
        {"the launch without /proc", holdIt, withoutProc, heldElsewhere},
        {"the holder in a pid namespace of its own", ownPidNamespace + holdIt, {}, outOfReach},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = snapshot();
        const auto holder = std::make_shared<TiedProcess>();
        holder->start(c.holder.first(), c.holder.mid(1));
        running << holder;
        QDeadlineTimer deadline(10000);
        while (!folderHeld() && !deadline.hasExpired())
            QThread::msleep(10);
        ASSERT_TRUE(folderHeld()) << holder->readAllStandardError().constData();

        const Output o = launch(environment(), c.launch);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, QByteArray());
        EXPECT_EQ(o.err, c.told);
        EXPECT_EQ(snapshot(), before);
        holder->endGroup();
        deadline = QDeadlineTimer(10000);
        while (folderHeld() && !deadline.hasExpired())
            QThread::msleep(10);
    }
}

namespace {
// A FUSE file system over the folder `source`, mounted at `at` while this
// lives, as a folder another computer shares is: sshfs, served by OpenSSH's
// SFTP server started by sshfs itself (no ssh, no sshd, no account to log
// into), whose locks hold within its own mount alone; or bindfs handing
// every lock on to the folder's own file system, as a network server that
// takes locks does. `skipped` says why there is none.
class FuseMount {
public:
    enum Kind { sshfs, bindfsForwardingLocks };
    FuseMount(Kind kind, const QString &source, const QString &at) : at(at)
    {
        if (!QFileInfo::exists(QStringLiteral("/dev/fuse"))) {
            skipped = "no /dev/fuse here";
            return;
        }
        QStringList command;
        if (kind == sshfs) {
            const QString program = QStandardPaths::findExecutable(QStringLiteral("sshfs"));
            const QString server = QStringLiteral("/usr/lib/openssh/sftp-server");
            if (program.isEmpty() || !QFileInfo(server).isExecutable()) {
                skipped = "no sshfs or no SFTP server (Debian's sshfs and openssh-sftp-server)";
                return;
            }
            // Run by sshfs in place of ssh, which splits it at its spaces.
            if (!m_helper.isValid() || m_helper.path().contains(QLatin1Char(' '))) {
                skipped = "no temporary folder without a space for sshfs's ssh_command";
                return;
            }
            const QString instead = m_helper.filePath(QStringLiteral("sftp"));
            QFile script(instead);
            if (!script.open(QIODevice::WriteOnly) || script.write("#!/bin/sh\nexec " + QFile::encodeName(server) + "\n") < 0)
                return;
            script.close();
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            command = {program, QStringLiteral("-o"), QStringLiteral("ssh_command=") + instead,
                       QStringLiteral("localhost:") + source, at};
        } else {
            const QString program = QStandardPaths::findExecutable(QStringLiteral("bindfs"));
            if (program.isEmpty()) {
                skipped = "no bindfs (Debian's bindfs)";
                return;
            }
            command = {program, QStringLiteral("--enable-lock-forwarding"), QStringLiteral("--multithreaded"), source, at};
        }
        QDir().mkpath(at);
        QByteArray said;
        if (!runs(command.first(), command.mid(1), &said)) {
            skipped = "this machine mounts no FUSE file system here (" + QFileInfo(command.first()).fileName().toStdString() +
                      "): " + said.toStdString();
            return;
        }
        m_mounted = true;
    }
    ~FuseMount()
    {
        if (m_mounted && !runs(QStringLiteral("fusermount3"), {QStringLiteral("-u"), at}))
            runs(QStringLiteral("umount"), {QStringLiteral("-l"), at});
    }
    FuseMount(const FuseMount &) = delete;
    FuseMount &operator=(const FuseMount &) = delete;

    const QString at;
    std::string skipped;

private:
    QTemporaryDir m_helper{QDir::tempPath() + QStringLiteral("/sftp-XXXXXX")};
    bool m_mounted = false;
};

const QByteArray heldElsewhereShared =
    "Outra cópia do Teravin Beta tem esta pasta de dados aberta e não respondeu. Fecha o Teravin Beta onde estiver "
    "aberto com estes dados (noutro computador que partilhe esta pasta, ou noutra janela, noutra conta ou noutro "
    "ambiente deste computador) e tenta de novo: duas janelas com os mesmos dados gravariam uma por cima da outra.\n";
} // namespace

// A home shared between computers over sshfs: a lock on the folder, or on
// a file of it, holds within one mount only, so two computers (here two
// mounts of one folder) would each hold it and write one world. Each copy
// runs, holds the lock that it can (a file of the folder, for its owner
// alone) and says in its window that it holds on this computer only,
// naming the file system; within one mount a second launch still hands
// over.
TEST_F(Desktop, AHomeSharedOverSshfsSaysItsLockHoldsOnThisComputerOnly)
{
    const QString server = dir.filePath(QStringLiteral("server"));
    ASSERT_TRUE(QDir().mkpath(server + QStringLiteral("/Teravin-Beta")));
    FuseMount one(FuseMount::sshfs, server, dir.filePath(QStringLiteral("one")));
    if (!one.skipped.empty())
        GTEST_SKIP() << one.skipped;
    FuseMount other(FuseMount::sshfs, server, dir.filePath(QStringLiteral("other")));
    if (!other.skipped.empty())
        GTEST_SKIP() << other.skipped;
    const QString told =
        QStringLiteral("A pasta de dados está num sistema de ficheiros partilhado com outros computadores («fuse.sshfs») "
                       "que só a bloqueia neste computador: aqui o Teravin Beta continua a abrir uma só vez, mas se estes "
                       "dados forem abertos ao mesmo tempo noutro computador, um pode gravar por cima do outro. Fecha o "
                       "Teravin Beta nos outros computadores enquanto o usares aqui.");
    const FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::vector<std::unique_ptr<SingleInstance>> held;
    for (const QString &mount : {one.at, other.at}) {
        SCOPED_TRACE(mount.toStdString());
        const QString onIt = mount + QStringLiteral("/Teravin-Beta");
        held.push_back(std::make_unique<SingleInstance>(onIt));
        ASSERT_EQ(held.back()->claim(1000), SingleInstance::Claim::first);
        EXPECT_EQ(held.back()->trouble(), SingleInstance::Trouble::thisComputerOnly);
        EXPECT_EQ(held.back()->troubleText(), told);
        EXPECT_EQ(modeOf(server + QStringLiteral("/Teravin-Beta/") + SingleInstance::sharedLockName()), 0600);
        Store store(Store::Options{onIt, &clock, nullptr});
        store.warnAboutFolder(held.back()->troubleText());
        EXPECT_EQ(store.error(), told + QLatin1Char('\n') + Database::whereText(onIt + QStringLiteral("/world.sqlite")));
    }
    held.clear();

    dataHome = one.at;
    const auto copy = start();
    waitUntilSettled();
    const Output again = launch();
    EXPECT_EQ(again.code, 0);
    EXPECT_EQ(again.out + again.err, QByteArray());
    EXPECT_EQ(copy->state(), QProcess::Running);
    ::kill(pid_t(copy->processId()), SIGTERM);
    EXPECT_TRUE(copy->waitForFinished(30000));
    EXPECT_EQ(copy->exitCode(), 0);
    // The lock file stays, for the next copy to lock.
    EXPECT_TRUE(QFileInfo::exists(server + QStringLiteral("/Teravin-Beta/") + SingleInstance::sharedLockName()));
    dataHome.clear();
}

// A folder shared by a server that takes locks (here bindfs, handing every
// lock on to the folder's own disk, as an NFS or SMB server does): a copy
// on one computer keeps out a launch on another, and a copy on the
// server's own disk keeps out the computers' and is kept out by them. The
// launch writes nothing and says that another copy has the folder (one it
// cannot reach: bindfs holds the lock as a process of this computer).
TEST_F(Desktop, AFolderWhoseServerTakesLocksKeepsTheOtherComputersOut)
{
    const QString server = dir.filePath(QStringLiteral("server"));
    ASSERT_TRUE(QDir().mkpath(server + QStringLiteral("/Teravin-Beta")));
    FuseMount one(FuseMount::bindfsForwardingLocks, server, dir.filePath(QStringLiteral("one")));
    if (!one.skipped.empty())
        GTEST_SKIP() << one.skipped;
    FuseMount other(FuseMount::bindfsForwardingLocks, server, dir.filePath(QStringLiteral("other")));
    if (!other.skipped.empty())
        GTEST_SKIP() << other.skipped;
    // Each computer with its own session, home and settings.
    const auto computer = [&](const QString &dataHome, const QString &name) {
        const QString own = dir.filePath(name);
        for (const char *sub : {"/runtime", "/home", "/config"})
            EXPECT_TRUE(QDir().mkpath(own + QLatin1String(sub)));
        EXPECT_EQ(::chmod(QFile::encodeName(own + QStringLiteral("/runtime")).constData(), 0700), 0);
        QProcessEnvironment env = environment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), own + QStringLiteral("/runtime"));
        env.insert(QStringLiteral("HOME"), own + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), own + QStringLiteral("/config"));
        return env;
    };
    const QProcessEnvironment onOne = computer(one.at, QStringLiteral("computer-one"));
    const QProcessEnvironment onOther = computer(other.at, QStringLiteral("computer-other"));
    const QProcessEnvironment onServer = computer(server, QStringLiteral("computer-server"));
    struct Case {
        const char *name;
        QProcessEnvironment first, second;
    };
    const Case cases[] = {
        {"a computer, then another", onOne, onOther},
        {"the server, then a computer", onServer, onOther},
        {"a computer, then the server", onOther, onServer},
    };
    dataHome = server;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto copy = start(c.first);
        waitUntilAnswering(c.first.value(QStringLiteral("XDG_RUNTIME_DIR")));
        QThread::msleep(500);
        const Snapshot before = snapshot();
        const Output o = launch(c.second);
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, QByteArray());
        EXPECT_TRUE(o.err == heldElsewhereShared || o.err == outOfReach) << o.err.constData();
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(copy->state(), QProcess::Running);
        ::kill(pid_t(copy->processId()), SIGTERM);
        EXPECT_TRUE(copy->waitForFinished(30000));
        running.removeAll(copy);
        if (HasFailure())
            break;
    }
    dataHome.clear();
}

namespace {
// Whether this machine lets the test bind `from` at `to` (root, and a
// kernel that allows mounts here); `said` has why not.
bool bound(const QString &from, const QString &to, QByteArray &said)
{
    if (::geteuid() != 0) {
        said = "only root can bind a folder at another place";
        return false;
    }
    QDir().mkpath(to);
    return runs(QStringLiteral("mount"), {QStringLiteral("--bind"), from, to}, &said);
}
} // namespace

// Where a copy of this account runs, a launch that cannot reach it (from a
// terminal without the session's runtime folder, where no socket of it is)
// stays out and says that it runs but cannot be reached from here, on a
// folder that takes locks and on one that takes none (the lock beside the
// socket is also taken in the user's own cache, which every launch of the
// account meets). Nothing is written.
TEST_F(Desktop, ALaunchThatCannotReachTheRunningCopyStaysOutAndSaysSo)
{
    const QString home = dir.filePath(QStringLiteral("home"));
    const auto earlier = start();
    waitUntilSettled();
    endsCleanly(*earlier, SIGTERM);
    for (const QProcessEnvironment &env : {environment(), faulty("nolock")}) {
        SCOPED_TRACE(env.contains(QStringLiteral("LD_PRELOAD")) ? "a folder that takes no lock" : "a folder that locks");
        const auto copy = start(env);
        waitUntilSettled();
        const Snapshot before = snapshot();
        const Output o = launch(withoutSession(env, home));
        EXPECT_FALSE(o.crashed);
        EXPECT_EQ(o.code, 1);
        EXPECT_EQ(o.out, QByteArray());
        EXPECT_EQ(o.err, outOfReach);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(copy->state(), QProcess::Running);
        endsCleanly(*copy, SIGTERM);
    }
}

// The data folder reached through a second mount point is the same folder:
// where it takes no lock, a launch through the other mount point meets the
// lock beside the socket (named after the folder's device and inode) and
// hands over to the running copy.
TEST_F(Desktop, WhereTheFolderTakesNoLockALaunchThroughAnotherMountPointHandsOver)
{
    const QString second = dir.filePath(QStringLiteral("second"));
    ASSERT_TRUE(QDir().mkpath(folder()));
    QByteArray said;
    if (!bound(QFileInfo(folder()).absolutePath(), second, said))
        GTEST_SKIP() << "no bind mount here: " << said.constData();
    const auto unbind = qScopeGuard([&] { runs(QStringLiteral("umount"), {QStringLiteral("-l"), second}); });
    const auto copy = start(faulty("nolock"));
    waitUntilSettled();
    EXPECT_FALSE(folderHeld());
    const Snapshot before = snapshot();
    QProcessEnvironment through = faulty("nolock");
    through.insert(QStringLiteral("XDG_DATA_HOME"), second);
    through.insert(QStringLiteral("OMBREL_FAULTY_FOLDER"), second + QStringLiteral("/Teravin-Beta"));
    const Output o = launch(through);
    EXPECT_FALSE(o.crashed);
    EXPECT_EQ(o.code, 0);
    EXPECT_EQ(o.out + o.err, QByteArray());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(copy->state(), QProcess::Running);
    endsCleanly(*copy, SIGTERM);
}

namespace {
// A file system made for a test and mounted at `at` while this lives: a
// btrfs image on a loop device, or an overlay whose upper folder is on a
// tmpfs. `skipped` says why there is none.
class Mounted {
public:
    Mounted(const QString &kind, const QString &base) : at(base + QStringLiteral("/mnt"))
    {
        if (::geteuid() != 0) {
            skipped = "only root can mount a file system";
            return;
        }
        QDir().mkpath(at);
        QByteArray said;
        if (kind == QStringLiteral("btrfs")) {
            const QString mkfs = QStandardPaths::findExecutable(
                QStringLiteral("mkfs.btrfs"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin"), QStringLiteral("/usr/bin")});
            if (mkfs.isEmpty()) {
                skipped = "no mkfs.btrfs (btrfs-progs)";
                return;
            }
            const QString image = base + QStringLiteral("/btrfs.img");
            QFile file(image);
            if (!file.open(QIODevice::WriteOnly) || !file.resize(300 << 20)) {
                skipped = "no room for a btrfs image";
                return;
            }
            file.close();
            if (!runs(mkfs, {QStringLiteral("-q"), image}, &said)) {
                skipped = "mkfs.btrfs failed: " + said.toStdString();
                return;
            }
            if (!runs(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, at}, &said)) {
                skipped = "no loop device or no btrfs here (mount -o loop): " + said.toStdString();
                return;
            }
        } else {
            const QString lower = base + QStringLiteral("/lower"), upper = base + QStringLiteral("/upper");
            QDir().mkpath(lower);
            QDir().mkpath(upper);
            if (!runs(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("tmpfs"), upper},
                      &said)) {
                skipped = "no tmpfs for the overlay's upper folder: " + said.toStdString();
                return;
            }
            m_tmpfs = upper;
            QDir().mkpath(upper + QStringLiteral("/up"));
            QDir().mkpath(upper + QStringLiteral("/work"));
            if (!runs(QStringLiteral("mount"),
                      {QStringLiteral("-t"), QStringLiteral("overlay"), QStringLiteral("overlay"), QStringLiteral("-o"),
                       QStringLiteral("lowerdir=%1,upperdir=%2/up,workdir=%2/work").arg(lower, upper), at},
                      &said)) {
                skipped = "no overlay here (mount -t overlay): " + said.toStdString();
                return;
            }
        }
        m_mounted = true;
    }
    ~Mounted()
    {
        if (m_mounted)
            runs(QStringLiteral("umount"), {QStringLiteral("-l"), at});
        if (!m_tmpfs.isEmpty())
            runs(QStringLiteral("umount"), {QStringLiteral("-l"), m_tmpfs});
    }
    Mounted(const Mounted &) = delete;
    Mounted &operator=(const Mounted &) = delete;

    const QString at;
    std::string skipped;

private:
    bool m_mounted = false;
    QString m_tmpfs;
};

// Gives `path` and everything in it to `account`.
void giveAll(const QString &path, uid_t account)
{
    ASSERT_EQ(::lchown(QFile::encodeName(path).constData(), account, gid_t(account)), 0) << path.toStdString();
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        ASSERT_EQ(::lchown(QFile::encodeName(it.next()).constData(), account, gid_t(account)), 0);
}

// The accounts of everything at `path`, by name.
QMap<QString, uid_t> ownersOf(const QString &path)
{
    QMap<QString, uid_t> owners;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        struct stat st {};
        const QString at = it.next();
        if (::lstat(QFile::encodeName(at).constData(), &st) == 0)
            owners.insert(QDir(path).relativeFilePath(at), st.st_uid);
    }
    return owners;
}
} // namespace

class DesktopAcrossAccounts : public Desktop {
protected:
    // A run as root on another account's data folder (sudo -E keeps the
    // account's HOME and XDG folders) writes nothing there and says whose
    // it is: not on a folder the account used, whose world was never backed
    // up (the start would leave root's backup, backup folder and checkpoint
    // there), nor on one never made yet (root would make it, and all in it,
    // its own), nor through the store alone. The account's own launch on a
    // folder root left says whose it is and how to take it back.
    void rootOnAnotherAccountsFolder()
    {
        // The way to the folder, open to the other account.
        for (QString at = folder(); at.startsWith(dir.path()); at = QFileInfo(at).absolutePath()) {
            QDir().mkpath(at);
            ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0755), 0);
            if (at == dir.path())
                break;
        }
        const FixedClock clock{Days::local(2026, 12, 13, 10)};
        { Store seed(Store::Options{folder(), &clock, nullptr}); }
        // Never backed up: the next start would back it up first.
        QFile::remove(folder() + QStringLiteral("/teravin-rename-checkpoint"));
        giveAll(folder(), nobodyId);
        const QString nobody = accountOf(nobodyId);
        const QString asRoot =
            QStringLiteral("Os dados do Teravin Beta ficam em «%1», numa pasta da conta «%2», e o Teravin Beta está a correr "
                           "como administrador (root): o que gravasse ali ficaria do administrador, e a conta «%2» deixaria "
                           "de o poder abrir ou alterar. Por isso o Teravin Beta não abre: abre-o na conta «%2», sem sudo.")
                .arg(folder(), nobody);
        {
            SCOPED_TRACE("the account's folder");
            const Snapshot before = snapshot();
            const QMap<QString, uid_t> owners = ownersOf(folder());
            const Output o = launch();
            EXPECT_FALSE(o.crashed);
            EXPECT_EQ(o.code, 1);
            EXPECT_EQ(o.out, QByteArray());
            EXPECT_EQ(QString::fromUtf8(o.err), asRoot + QLatin1Char('\n'));
            Store store(Store::Options{folder(), &clock, nullptr});
            EXPECT_EQ(store.error(), asRoot);
            EXPECT_FALSE(store.commit([](World &w) { w.userName = QStringLiteral("Rita"); }));
            EXPECT_EQ(snapshot(), before);
            EXPECT_EQ(ownersOf(folder()), owners);
        }
        {
            SCOPED_TRACE("the account's folder not made yet");
            const QString data = QFileInfo(folder()).absolutePath();
            ASSERT_TRUE(QDir(folder()).removeRecursively());
            giveAll(data, nobodyId);
            const Output o = launch();
            EXPECT_EQ(o.code, 1);
            EXPECT_EQ(QString::fromUtf8(o.err), asRoot + QLatin1Char('\n'));
            EXPECT_FALSE(QFile::exists(folder()));
            EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
            ASSERT_EQ(::chown(QFile::encodeName(data).constData(), 0, 0), 0);
        }
        {
            SCOPED_TRACE("root's folder, and the account's launch");
            const auto rootCopy = start();
            waitUntilSettled();
            endsCleanly(*rootCopy, SIGTERM);
            const QString own = dir.filePath(QStringLiteral("nobody"));
            for (const char *sub : {"", "/runtime", "/config"}) {
                const QString at = own + QLatin1String(sub);
                ASSERT_TRUE(QDir().mkpath(at));
                ASSERT_EQ(::chmod(QFile::encodeName(at).constData(), 0700), 0);
                ASSERT_EQ(::chown(QFile::encodeName(at).constData(), nobodyId, gid_t(nobodyId)), 0);
            }
            QProcessEnvironment env = environment();
            env.insert(QStringLiteral("HOME"), own);
            env.insert(QStringLiteral("XDG_RUNTIME_DIR"), own + QStringLiteral("/runtime"));
            env.insert(QStringLiteral("XDG_CONFIG_HOME"), own + QStringLiteral("/config"));
            const QStringList asNobody{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(nobodyId),
                                       QStringLiteral("--regid=%1").arg(nobodyId), QStringLiteral("--clear-groups")};
            const Snapshot before = snapshot();
            const Output o = launch(env, asNobody);
            EXPECT_FALSE(o.crashed);
            EXPECT_EQ(o.code, 1);
            EXPECT_EQ(o.out, QByteArray());
            EXPECT_EQ(QString::fromUtf8(o.err),
                      QStringLiteral("Os dados do Teravin Beta ficam em «%1», numa pasta da conta «%2», não da conta «%3» "
                                     "em que o Teravin Beta está a correr, por isso o Teravin Beta não os abre. Se a pasta é "
                                     "tua (por exemplo, se foi criada ao abrir o Teravin Beta com sudo), devolve-a à tua "
                                     "conta com «sudo chown -R %3: \"%1\"» e abre-o de novo.\n")
                          .arg(folder(), accountOf(0), nobody));
            EXPECT_EQ(snapshot(), before);
        }
    }

    // The data folder on a file system of `kind`: pairs of launches over an
    // old lock file of ours never give two writers, and a copy of another
    // account (root's, or another's beside root) is named.
    void onFileSystem(const QString &kind)
    {
        Mounted mounted(kind, dir.filePath(kind));
        if (!mounted.skipped.empty())
            GTEST_SKIP() << mounted.skipped;
        dataHome = mounted.at + QStringLiteral("/data");
        ASSERT_TRUE(QDir().mkpath(folder()));
        put(lockFile(), "4242\nTeravin Beta\n");
        launchPairs(environment(), 30);
        EXPECT_EQ(contentsOf(lockFile()), Snapshot({{QString(), "4242\nTeravin Beta\n"}}));
        {
            const Holder holder(folder(), nobodyId);
            ASSERT_TRUE(holder.holding);
            const Output o = launch();
            EXPECT_EQ(o.code, 1);
            EXPECT_EQ(QString::fromUtf8(o.err), SingleInstance::otherAccountText(accountOf(nobodyId)) + QLatin1Char('\n'));
        }
        rootOnAnotherAccountsFolder();
        dataHome.clear();
    }
};

TEST_F(DesktopAcrossAccounts, ARunAsRootOnAnotherAccountsFolderWritesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can run the program on another account's folder";
    rootOnAnotherAccountsFolder();
}

TEST_F(DesktopAcrossAccounts, OnBtrfs) { onFileSystem(QStringLiteral("btrfs")); }

TEST_F(DesktopAcrossAccounts, OnOverlay) { onFileSystem(QStringLiteral("overlay")); }
