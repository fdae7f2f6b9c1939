#pragma once
// A redraw asked for any number of times within one turn of the event loop
// runs once, on the next turn: after a commit a view rebuilds once, and
// never under the control whose signal asked for it.
#include <QObject>
#include <QTimer>
#include <functional>

class QWidget;

namespace Kit {

// A view being replaced goes with deleteLater (something inside it may be
// on the stack, a nested event loop may be running for it), and until then
// it would still take in the world its replacement was made for. Retired,
// it is hidden and goes later, and no work it or anything inside it asked
// for runs any more.
void retire(QWidget *view);
bool retired(const QObject *object);
// The same, but it stays on screen as it is until its replacement, made on
// a later turn, takes its place (and retire() then takes it away): no work
// it or anything inside it asked for runs meanwhile, so it goes on showing
// the world it was made for, and it takes no click, key or wheel turn.
void retireInPlace(QWidget *view);

class Coalesced {
public:
    // `context` owns the work: when it is gone, or retired, a queued run is
    // dropped.
    Coalesced(QObject *context, std::function<void()> work) : m_context(context), m_work(std::move(work)) {}
    Coalesced(const Coalesced &) = delete;
    Coalesced &operator=(const Coalesced &) = delete;

    void request()
    {
        if (m_queued)
            return;
        m_queued = true;
        QTimer::singleShot(0, m_context, [this] {
            m_queued = false;
            if (!retired(m_context))
                m_work();
        });
    }

private:
    QObject *m_context;
    std::function<void()> m_work;
    bool m_queued = false;
};
} // namespace Kit
