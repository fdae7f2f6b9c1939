#include "calendar/services/bridge.h"
#include "calendar/agenda.h"
#include "platform/background.h"

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <utility>

QString CalendarBridge::unconnectedStatus() { return QStringLiteral("Calendários do computador por ligar"); }
QString CalendarBridge::grantedStatus() { return QStringLiteral("Autorizado · escolhe os calendários deste espaço"); }
QString CalendarBridge::refusedStatus()
{
    return QStringLiteral("Acesso não autorizado. Podes permiti-lo em «Autorizar / testar calendários do computador».");
}
QString CalendarBridge::failedStatus()
{
    return QStringLiteral("Não foi possível obter acesso aos calendários do computador.");
}
QString CalendarBridge::unauthorizedStatus() { return QStringLiteral("Calendário sem autorização"); }
QString CalendarBridge::connectedStatus() { return QStringLiteral("Ligado · calendários selecionados"); }
QString CalendarBridge::chooseStatus() { return QStringLiteral("Escolhe os calendários a consultar"); }

namespace {
// How long closing the bridge waits for a told fetch to end: a fetch stops
// within a step of its expansion or a poll of the reading helper.
constexpr int kStopWaitMs = 250;

// Counted across bridges: a revision names one list of one bridge.
quint64 nextItemsRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}
} // namespace

// One fetch handed to the worker.
struct CalendarBridge::Run {
    QList<QString> ids;
    std::atomic_bool stop = false;       // give up at once, with nothing
    std::atomic_bool superseded = false; // a newer one will be shown: never start, never deliver
    std::atomic_bool done = false;
};

CalendarBridge::CalendarBridge(QObject *parent)
    : QObject(parent), m_clock(Clock::system()), m_itemsRevision(nextItemsRevision()), m_status(unconnectedStatus()),
      m_worker(new QThreadPool)
{
    m_worker->setMaxThreadCount(1);
}

CalendarBridge::CalendarBridge(CalendarStore &store, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(&store), m_clock(clock), m_itemsRevision(nextItemsRevision()),
      m_status(unconnectedStatus()), m_worker(new QThreadPool)
{
    // One fetch at a time: a superseded one stops at its next step.
    m_worker->setMaxThreadCount(1);
    QObject::connect(&store, &CalendarStore::changed, this, &CalendarBridge::storeChanged);
}

CalendarBridge::~CalendarBridge()
{
    stopFetch();
    // A fetch that does not end in time (libical busy in one call) is left
    // to end by itself; its pool goes with the process.
    if (m_worker->waitForDone(kStopWaitMs))
        delete m_worker;
}

void CalendarBridge::stopFetch()
{
    if (m_pending)
        m_superseded.append(std::exchange(m_pending, nullptr));
    for (const std::shared_ptr<Run> &run : std::as_const(m_superseded))
        run->stop = true;
    m_superseded.clear();
}

void CalendarBridge::supersede(const QList<QString> &ids)
{
    if (m_pending) {
        m_pending->superseded = true;
        m_superseded.append(std::exchange(m_pending, nullptr));
    }
    // What a fetch of the same calendars reads, the newer one would read
    // again: it goes on. One of other calendars would only delay it.
    m_superseded.removeIf([&](const std::shared_ptr<Run> &run) {
        if (run->ids != ids)
            run->stop = true;
        return run->stop || run->done;
    });
}

bool CalendarBridge::authorized() const { return m_store && m_store->authorized(); }

void CalendarBridge::setBusy(bool on)
{
    m_busy = on;
    Q_EMIT changed();
}

void CalendarBridge::connect(std::function<void()> done)
{
    setBusy(true);
    auto answered = [this, done](CalendarAnswer answer) {
        switch (answer) {
        case CalendarAnswer::granted:
            m_calendars = m_store ? m_store->calendars() : QList<CalendarInfo>();
            m_status = grantedStatus();
            break;
        case CalendarAnswer::refused: m_status = refusedStatus(); break;
        case CalendarAnswer::failed: m_status = failedStatus(); break;
        }
        setBusy(false);
        Q_EMIT connected();
        if (done)
            done();
    };
    if (!m_store) {
        QMetaObject::invokeMethod(this, [answered] { answered(CalendarAnswer::failed); }, Qt::QueuedConnection);
        return;
    }
    QPointer<CalendarBridge> self(this);
    m_store->requestAccess([self, answered](CalendarAnswer answer) {
        if (self)
            answered(answer);
    });
}

void CalendarBridge::refresh(const QList<QString> &ids, Instant around)
{
    if (!authorized()) {
        // Asked again each time a screen shows: a refresh that finds the
        // bridge as the last one left it changes nothing, and the screens
        // that follow it are not made again for it.
        const bool same = !m_pending && m_calendars.isEmpty() && m_items.isEmpty() && m_problems.isEmpty() && !m_updated &&
                          m_status == unauthorizedStatus();
        stopFetch();
        m_calendars.clear();
        clearItems();
        m_problems.clear();
        m_updated.reset();
        m_status = unauthorizedStatus();
        if (!same)
            Q_EMIT changed();
        return;
    }
    m_calendars = m_store->calendars();
    QList<QString> chosen;
    for (const CalendarInfo &c : std::as_const(m_calendars))
        if (ids.contains(c.id))
            chosen.append(c.id);
    m_status = chosen.isEmpty() ? chooseStatus() : connectedStatus();
    if (chosen.isEmpty()) {
        stopFetch();
        clearItems();
        m_problems.clear();
        m_updated = m_clock.now();
        Q_EMIT changed();
        return;
    }

    // The fetch reads files on the worker; nothing of the bridge goes with
    // it but its stop flag, and its events come back by a queued call.
    supersede(chosen);
    const CalendarStore::Fetch fetch =
        m_store->fetch(chosen, Days::addDays(around, -windowDays), Days::addDays(around, windowDays));
    auto run = std::make_shared<Run>();
    run->ids = chosen;
    m_pending = run;
    Q_EMIT changed();
    QPointer<CalendarBridge> self(this);
    m_worker->start([self, fetch, run] {
        giveWayToTheWindow();
        // Superseded before its turn: the newer one, after it, reads all.
        if (run->superseded || run->stop) {
            run->done = true;
            return;
        }
        CalendarFetched fetched = fetch(run->stop);
        run->done = true;
        if (run->stop || run->superseded)
            return;
        std::stable_sort(fetched.events.begin(), fetched.events.end(),
                         [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, run, fetched = std::move(fetched)]() mutable {
                // Read on the main thread only: a newer refresh replaced
                // this one, or the bridge is gone.
                if (!self || self->m_pending != run)
                    return;
                self->m_pending.reset();
                self->m_items = std::move(fetched.events);
                self->m_itemsRevision = nextItemsRevision();
                self->m_problems = std::move(fetched.problems);
                self->m_updated = self->m_clock.now();
                Q_EMIT self->changed();
                Q_EMIT self->fetched();
            },
            Qt::QueuedConnection);
    });
}

void CalendarBridge::clearItems()
{
    if (m_items.isEmpty())
        return;
    m_items.clear();
    m_itemsRevision = nextItemsRevision();
}

EventSave CalendarBridge::saveOccurrence(const CalendarEvent &occurrence, const EventValues &values)
{
    if (!m_store)
        return EventSave{};
    return m_store->saveOccurrence(occurrence, values);
}

QList<CalendarItem> CalendarBridge::agenda(const WorkspaceData &data, Instant from, Instant to) const
{
    return CalendarLogic::agenda(data, m_items, from, to);
}

