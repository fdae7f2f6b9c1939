#pragma once
// A helper program that reads a file crafted by someone else (a PDF, and
// whatever else the program hands to a parser it does not trust) runs here:
// a process of its own, with no environment, no file descriptor of ours but
// its three pipes, limits on processor time and address space, no core
// file, and a wall-clock time-out. It runs in a process group of its own,
// and whatever way the run ends, that whole group is killed, so nothing
// the helper started outlives it; on Linux the kernel also kills the
// helper if the program dies first.
//
// Blocking: call it off the main thread. The helper is tied to the thread
// that starts it (the kernel kills it when that thread ends), which is the
// thread that waits here for it to end.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace ConfinedProcess {

struct Limits {
    int seconds = 30;                       // wall clock, then the whole group is killed
    int cpuSeconds = 10;                    // processor time
    qint64 memoryBytes = qint64(512) << 20; // address space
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

// Writes `input` to the helper's standard input and closes it, then hands
// its standard output to `take` as it arrives (false: the output is out of
// form, stop). `keepGoing` is asked at least every 50 ms; false stops.
// Standard error goes nowhere: the program writes no log.
Outcome run(const QString &program, const QStringList &arguments, const QByteArray &input, const Limits &limits,
            const std::function<bool(const QByteArray &)> &take, const std::function<bool()> &keepGoing = {});

} // namespace ConfinedProcess
