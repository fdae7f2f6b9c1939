#pragma once
// A helper program of ours that reads a file crafted by someone else (a
// PDF, a calendar file) runs here: a process of its own, so that a crash, a
// hang or a runaway allocation ends the helper and not the program. It has
// no environment, no file descriptor of ours but its three pipes, limits on
// processor time and address space, no core file, and nothing it prints on
// standard error goes anywhere. It runs in a session and process group of
// its own, and however it ends (by itself, at a limit, stopped, or with the
// program's normal exit) that whole group is killed, so nothing it started
// outlives it. On Linux the kernel also kills the helper when the thread
// that started it ends, the program dying included; not what the helper
// started, which is why our helpers filter their own system calls
// (platform/system_call_filter.h) and cannot start anything.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

namespace ConfinedProcess {

struct Limits {
    int seconds = 30;                       // wall clock for `run`, then the whole group is killed
    int cpuSeconds = 10;                    // processor time, then SIGXCPU and a second later SIGKILL
    qint64 memoryBytes = qint64(512) << 20; // address space
};

// The helper `name` for a program in `programDir`: beside it (the build
// folder), else where `cmake --install` puts helpers. Empty when neither
// holds it.
QString locate(const QString &name, const QString &programDir);
// The same, for this program.
QString locate(const QString &name);

// One helper run confined by `limits` (all but `seconds`, which is the
// caller's to keep). Started as the leader of a session and process group
// of its own; when it is stopped, or this object goes, the whole group is
// killed, also after the helper has ended by itself. A normal exit of the
// program kills the group of every helper still running. Start, use and
// destroy it on one thread.
class Helper {
public:
    Helper(const QString &program, const QStringList &arguments, const Limits &limits);
    ~Helper();
    Helper(const Helper &) = delete;
    Helper &operator=(const Helper &) = delete;

    // Starts it within `ms`. False when it did not start, or does not lead
    // a group of its own (then it is stopped): it never runs unconfined. A
    // limit that cannot be set stops it before it reads anything.
    bool start(int ms);
    QProcess &process() { return m_process; }
    // Its process id, also its group's; 0 until it has started.
    qint64 pid() const { return m_group; }
    // Kills its whole group and reaps it.
    void stop();

private:
    QProcess m_process;
    qint64 m_group = 0;
};

struct Outcome {
    enum class End {
        exited,    // ended by itself, with `exitCode`
        failed,    // did not start, or ended by a signal (a crash, a limit)
        timedOut,  // still running at the time-out
        refused,   // `take` refused what it wrote
        cancelled, // `keepGoing` asked to stop
    };
    End end = End::failed;
    int exitCode = -1;
};

// One short run, blocking: call it off the main thread. Writes `input` to
// the helper's standard input and closes it, then hands its standard output
// to `take` as it arrives (false: the output is out of form, stop).
// `keepGoing` is asked at least every 50 ms; false stops. Whatever way the
// run ends, the helper's group is killed.
Outcome run(const QString &program, const QStringList &arguments, const QByteArray &input, const Limits &limits,
            const std::function<bool(const QByteArray &)> &take, const std::function<bool()> &keepGoing = {});

} // namespace ConfinedProcess
