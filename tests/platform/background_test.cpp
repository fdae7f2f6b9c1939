/*
 * Checks that runInBackground does its work off the main thread and hands the result back on it,
 * and that the result is dropped once the context object is gone.
 */
#include "testing.h"

#include "platform/background.h"

#include <QThread>

TEST(Background, WorkRunsOffTheMainThreadAndItsEndOnIt)
{
    QObject context;
    QThread *worker = nullptr;
    QThread *finisher = nullptr;
    int got = 0;
    runInBackground<int>(&context, [&] { worker = QThread::currentThread(); return 42; },
                         [&](int value) { finisher = QThread::currentThread(); got = value; });
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(got, 42);
    EXPECT_NE(worker, QCoreApplication::instance()->thread());
    EXPECT_EQ(finisher, QCoreApplication::instance()->thread());
}

TEST(Background, NothingEndsForAContextThatIsGone)
{
    bool ended = false;
    {
        QObject context;
        runInBackground<int>(&context, [] { return 1; }, [&](int) { ended = true; });
        // The work is over before context dies, but its end still waits for the event loop, which
        // runs only after this block.
        QThreadPool::globalInstance()->waitForDone();
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(ended);
}
