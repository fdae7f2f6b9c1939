// The program itself, started as the user starts it (offscreen), on one
// data folder: a second launch hands over to the running copy or says why
// it cannot, and never writes; a copy that was killed does not lock the user
// out; no core file can be written; without a display it says what to check.
#include "testing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLocalSocket>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <memory>

namespace {
using Snapshot = QMap<QString, QByteArray>;

struct Output {
    int code = -1;
    bool crashed = true;
    QByteArray out, err;
};

class Desktop : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QList<std::shared_ptr<QProcess>> running;

    void SetUp() override
    {
        for (const char *sub : {"home", "data", "config", "runtime"})
            ASSERT_TRUE(QDir(dir.path()).mkpath(QString::fromLatin1(sub)));
        QFile::setPermissions(runtime(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        for (const auto &p : running)
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
    }

    QString runtime() const { return dir.filePath(QStringLiteral("runtime")); }
    QString folder() const { return dir.filePath(QStringLiteral("data/Teravin-Beta")); }

    QProcessEnvironment environment(const QString &platform = QStringLiteral("offscreen")) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        env.insert(QStringLiteral("HOME"), dir.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"})
            env.remove(QString::fromLatin1(name));
        return env;
    }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/OmbrelOS"); }

    // A copy that keeps running, started in the background.
    std::shared_ptr<QProcess> start()
    {
        auto p = std::make_shared<QProcess>();
        p->setProcessEnvironment(environment());
        p->start(program(), {});
        EXPECT_TRUE(p->waitForStarted(10000)) << program().toStdString();
        running << p;
        return p;
    }

    // A launch that is expected to end by itself.
    Output launch(const QProcessEnvironment &env)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program(), {});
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

    // True once a copy listens for later launches, which it does once its
    // world is loaded and its window made.
    bool answering() const
    {
        const QStringList sockets = QDir(runtime()).entryList({QStringLiteral("teravin-*.socket")}, QDir::System | QDir::Hidden);
        if (sockets.size() != 1)
            return false;
        QLocalSocket socket;
        socket.connectToServer(QDir(runtime()).filePath(sockets.first()));
        return socket.waitForConnected(500);
    }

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

    // Waits until a copy answers and its start-up writes are done.
    void waitUntilSettled()
    {
        QDeadlineTimer deadline(30000);
        while (!answering()) {
            ASSERT_FALSE(deadline.hasExpired()) << "the copy never started answering";
            QThread::msleep(100);
        }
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
};

const QByteArray unreachable =
    "O Teravin Beta já está aberto com estes dados, mas não respondeu. Fecha a outra janela do Teravin Beta "
    "(ou espera que acabe de abrir) e tenta de novo.\n";
} // namespace

TEST_F(Desktop, ASecondLaunchHandsOverOrSaysWhyAndNeverWrites)
{
    const auto first = start();
    waitUntilSettled();
    const Snapshot before = snapshot();
    ASSERT_TRUE(before.contains(QStringLiteral("world.sqlite")));
    ASSERT_TRUE(before.contains(QStringLiteral(".teravin.lock")));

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
    first->terminate();
    ASSERT_TRUE(first->waitForFinished(10000));
    EXPECT_EQ(first->readAllStandardOutput() + first->readAllStandardError(), QByteArray());
}

TEST_F(Desktop, ALockLeftByAKilledCopyDoesNotLockTheUserOut)
{
    const auto killed = start();
    waitUntilSettled();
    killed->kill();
    ASSERT_TRUE(killed->waitForFinished(10000));
    ASSERT_TRUE(QFile::exists(folder() + QStringLiteral("/.teravin.lock")));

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
                                               "definida, QT_QPA_PLATFORM.\nDetalhe: ")))
        << said.toStdString();
    EXPECT_FALSE(QFile::exists(folder()));
}
