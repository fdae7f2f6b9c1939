#pragma once
// A helper program of ours that reads what a hostile file can make a
// library do, run as a child process so that a crash, a hang or a runaway
// allocation ends the child and not the program: limits on processor time
// and address space, no core file, no environment, no descriptor of ours
// but its three pipes, and nothing it prints on standard error. The PDF
// text helper and the calendar file reader both start theirs through here.
#include <QProcess>
#include <QString>
#include <QStringList>

namespace ConfinedProcess {

struct Limits {
    int cpuSeconds = 10;                    // processor time, then SIGXCPU and a second later SIGKILL
    qint64 memoryBytes = qint64(512) << 20; // address space
};

// The helper `name` for a program in `programDir`: beside it (the build
// folder), else where `cmake --install` puts helpers. Empty when neither
// holds it.
QString locate(const QString &name, const QString &programDir);
// The same, for this program.
QString locate(const QString &name);

// Sets `child` up to run `program` with `arguments` under `limits`; the
// caller starts it. A limit that cannot be set stops the child before it
// reads anything: it never runs unbounded.
void prepare(QProcess &child, const QString &program, const QStringList &arguments, const Limits &limits);

// Kills the child and reaps it.
void stop(QProcess &child);

} // namespace ConfinedProcess
