#pragma once
// The one shape of work that must not hold up the window: `work` runs on a
// worker thread and touches nothing shared; `done` then runs on the main
// thread with its result, and is where a change goes through Store::commit.
// When `context` is gone by then, `done` does not run.
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

// Makes the calling thread, and the threads and helper processes it starts
// from then on, give way to the window's: work that keeps several
// processors busy for a while (the first load of thousands of calendar
// files) runs behind the window instead of beside it. Where the system
// cannot, nothing changes. `nice` is how far it gives way: 19 for work that
// the window waits on only at its end (a restore).
inline void giveWayToTheWindow(int nice = 5)
{
#ifdef __linux__
    setpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)), nice);
#endif
}

template <class Result>
void runInBackground(QObject *context, std::function<Result()> work, std::function<void(Result)> done)
{
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        // The application object outlives every view; the guard is read on
        // the main thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done = std::move(done), result] {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}
