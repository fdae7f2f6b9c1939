#pragma once
// The one shape of work that must not hold up the window: `work` runs on a
// worker thread and touches nothing shared; `done` then runs on the main
// thread with its result, and is where a change goes through Store::commit.
// When `context` is gone by then, `done` does not run.
#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include "core/give_way.h"

#include <functional>
#include <memory>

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
