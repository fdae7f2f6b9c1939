#pragma once
// Waiting in a test for what the event loop or a worker brings.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <string>

#include "need.h"

namespace drive {

// Turns the event loop until `done()` holds. When it still does not after
// `ms` milliseconds, the test fails at the caller's line, saying what it
// waited for, and stops there.
template <class Done>
void until(Done &&done, int ms, const std::string &what, Here at = {})
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() >= ms)
            stopTest("waited " + std::to_string(ms) + " ms for " + what + ", in vain", at);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // A worker the test waits on gets the processor, even on two cores.
        if (!done())
            QThread::msleep(1);
    }
}

// Runs the event loop for `ms` milliseconds: what timers and animations do
// in that time.
inline void runFor(int ms)
{
    QElapsedTimer ran;
    ran.start();
    while (ran.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace drive
