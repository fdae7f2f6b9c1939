#include "calendar/services/bridge.h"
#include "calendar/agenda.h"

#include <algorithm>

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

CalendarBridge::CalendarBridge(QObject *parent) : QObject(parent), m_clock(Clock::system()), m_status(unconnectedStatus()) {}

CalendarBridge::CalendarBridge(CalendarStore &store, const Clock &clock, QObject *parent)
    : QObject(parent), m_store(&store), m_clock(clock), m_status(unconnectedStatus())
{
    QObject::connect(&store, &CalendarStore::changed, this, &CalendarBridge::storeChanged);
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
        m_calendars.clear();
        m_items.clear();
        m_updated.reset();
        m_status = unauthorizedStatus();
        Q_EMIT changed();
        return;
    }
    m_calendars = m_store->calendars();
    QList<QString> chosen;
    for (const CalendarInfo &c : std::as_const(m_calendars))
        if (ids.contains(c.id))
            chosen.append(c.id);
    m_items.clear();
    if (!chosen.isEmpty()) {
        m_items = m_store->events(chosen, Days::addDays(around, -windowDays), Days::addDays(around, windowDays));
        std::stable_sort(m_items.begin(), m_items.end(),
                         [](const CalendarEvent &a, const CalendarEvent &b) { return a.start < b.start; });
    }
    m_updated = m_clock.now();
    m_status = chosen.isEmpty() ? chooseStatus() : connectedStatus();
    Q_EMIT changed();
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

