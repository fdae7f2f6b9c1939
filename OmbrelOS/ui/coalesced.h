#pragma once
// A redraw asked for any number of times within one turn of the event loop
// runs once, on the next turn: after a commit a view rebuilds once, and
// never under the control whose signal asked for it.
#include <QObject>
#include <QTimer>
#include <functional>

namespace Kit {
class Coalesced {
public:
    // `context` owns the work: when it is gone, a queued run is dropped.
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
            m_work();
        });
    }

private:
    QObject *m_context;
    std::function<void()> m_work;
    bool m_queued = false;
};
} // namespace Kit
