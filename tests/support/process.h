#pragma once
// What every test program sets up before its application object exists,
// and how a test starts other programs.
#include <QCoreApplication>
#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include "core/text.h"

inline void prepareTestProcess()
{
    // Test programs run in parallel: each gets its own settings file, so one
    // program's writes never race another's.
    const QByteArray base = qgetenv("XDG_CONFIG_HOME");
    const QByteArray own = (base.isEmpty() ? QByteArray("/tmp") : base) + "/test-" + QByteArray::number(qint64(::getpid()));
    qputenv("XDG_CONFIG_HOME", own);
    QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
    QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta"));
    Text::installDefaultLocale();
}

// Nothing a test starts outlives it. In a child of the test (after fork,
// before exec or before the child's own work): the system kills the child
// as soon as `parent` ends, however it ends (a crash, a kill, a time-out).
// Only calls that are safe between fork and exec.
inline void dieWithParent(pid_t parent)
{
    if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
        ::_exit(127); // the parent is already gone
}

// A program a test starts: it dies with the test, and it leads a process
// group of its own, which is killed whole (its own children too) when this
// object goes or endGroup() is called.
class TiedProcess final : public QProcess {
public:
    explicit TiedProcess(QObject *parent = nullptr) : QProcess(parent)
    {
        const pid_t test = ::getpid();
        setChildProcessModifier([test] {
            ::setpgid(0, 0);
            dieWithParent(test);
        });
        QObject::connect(this, &QProcess::started, this, [this] { m_group = pid_t(processId()); });
    }
    ~TiedProcess() override { endGroup(); }
    TiedProcess(const TiedProcess &) = delete;
    TiedProcess &operator=(const TiedProcess &) = delete;

    void endGroup()
    {
        if (m_group > 0)
            ::kill(-m_group, SIGKILL);
        if (state() != QProcess::NotRunning)
            waitForFinished(5000);
    }

private:
    pid_t m_group = 0;
};
