/*
 * Fills a form from one calendar occurrence and saves it back, either as a link in the space's
 * records alone or as a change to the calendar followed by that link. The occurrence itself is not
 * kept: each step finds it again among the bridge's items by the agenda item's identifier, so a
 * refresh in between can make it vanish. link() reports that by throwing WorkspaceError, which
 * both saves catch and turn into the text in `error`.
 */
#include "calendar/services/event_editor_model.h"

#include "calendar/agenda.h"
#include "calendar/services/bridge.h"
#include "calendar/relation.h"
#include "core/error.h"
#include "core/identity.h"
#include "records/reference.h"
#include "world/store.h"

QString EventEditorModel::missingText() { return QStringLiteral("O evento já não está disponível. Atualiza a agenda."); }
QString EventEditorModel::unauthorizedText()
{
    return QStringLiteral("O evento já não está disponível ou a autorização foi retirada.");
}
QString EventEditorModel::noEditText()
{
    return QStringLiteral("Sem acesso de edição a este calendário. Atualiza a agenda e confirma as permissões.");
}
QString EventEditorModel::linksLostText()
{
    return QStringLiteral("O calendário foi atualizado, mas as associações locais não foram guardadas. Tenta guardar "
                          "apenas as associações.");
}
QString EventEditorModel::linksSavedText() { return QStringLiteral("Associações do compromisso guardadas."); }
QString EventEditorModel::eventSavedText() { return QStringLiteral("Compromisso atualizado no calendário original."); }

// The store and the bridge are held by reference and must outlive the model.
EventEditorModel::EventEditorModel(Store &store, CalendarBridge &calendar, CalendarItem item, QUuid spaceID)
    : start(store.now()), end(store.now().addSeconds(3600)), m_store(store), m_calendar(calendar),
      m_item(std::move(item)), m_spaceID(spaceID)
{
}

WorkspaceData EventEditorModel::data() const { return m_store.world().data(m_spaceID); }

std::optional<CalendarEvent> EventEditorModel::event() const
{
    // The match is returned as a copy, because the bridge replaces its items when a fetch arrives
    // and a reference into them would then dangle.
    for (const CalendarEvent &e : m_calendar.items())
        if (CalendarLogic::eventIdentifier(e) == m_item.id)
            return e;
    return std::nullopt;
}

bool EventEditorModel::writable() const
{
    const std::optional<CalendarEvent> e = event();
    if (!e)
        return false;
    for (const CalendarInfo &c : m_calendar.calendars())
        if (c.id == e->calendarID)
            return c.writable;
    // A calendar that has left the bridge's list counts as read-only.
    return false;
}

bool EventEditorModel::canSaveToCalendar() const
{
    return writable() && m_calendar.authorized() && !title.trimmed().isEmpty() && end > start;
}

void EventEditorModel::fill()
{
    // An occurrence no longer fetched leaves these six fields as they were; the links below come
    // from the agenda item and are set either way.
    if (const std::optional<CalendarEvent> e = event()) {
        title = e->title.value_or(QString());
        notes = e->notes.value_or(QString());
        location = e->location.value_or(QString());
        start = e->start;
        end = e->end;
        allDay = e->allDay;
    }
    project = uuidText(m_item.projectID);
    client = uuidText(m_item.clientID);
    task = uuidText(m_item.taskID);
}

CalendarLink EventEditorModel::link() const
{
    const std::optional<CalendarEvent> e = event();
    if (!e)
        throw WorkspaceError(missingText());
    CalendarLink made = CalendarLinks::relation(data(), parseUuid(project), parseUuid(client), parseUuid(task));
    made.id = CalendarLogic::linkIdentifier(*e);
    return made;
}

bool EventEditorModel::storeLink(const CalendarLink &link)
{
    // The list is read and put back inside one commit, so the link joins the others as they stand
    // at that moment. A space without a list starts from an empty one.
    return m_store.commit([&](World &world) {
        world.editWorkspace(m_spaceID, [&](WorkspaceData &d) {
            QList<CalendarLink> links = d.calendarLinks.value_or(QList<CalendarLink>());
            upsert(links, link);
            d.calendarLinks = links;
        });
    });
}

bool EventEditorModel::saveLinks()
{
    CalendarLink made;
    try {
        made = link();
    } catch (const WorkspaceError &e) {
        error = e.message();
        return false;
    }
    if (!storeLink(made))
        return false;
    m_store.setMessage(linksSavedText());
    return true;
}

bool EventEditorModel::saveEvent()
{
    CalendarLink made;
    std::optional<CalendarEvent> occurrence;
    try {
        // Made before the calendar is touched: a link that does not pass stops the save while
        // nothing has been written.
        made = link();
        occurrence = event();
    } catch (const WorkspaceError &e) {
        error = e.message();
        return false;
    }
    if (!occurrence) { // gone between the two looks: as if never found
        error = missingText();
        return false;
    }
    if (!m_calendar.authorized()) {
        error = unauthorizedText();
        return false;
    }
    const EventSave saved =
        m_calendar.saveOccurrence(*occurrence, EventValues{title, notes, location, start, end, allDay});
    switch (saved.outcome) {
    case EventSave::Outcome::unavailable: error = noEditText(); return false;
    case EventSave::Outcome::refused: error = saved.reason; return false;
    case EventSave::Outcome::saved: break;
    }
    // Taken again from the event as saved, since link() derived its identifier from the occurrence
    // before the change.
    made.id = CalendarLogic::linkIdentifier(saved.event);
    // The result is kept, not acted on at once, so that the refresh runs either way. That refresh
    // is centred on the form's start: after a move from 3 March to 20 June the window must follow,
    // as 45 days from 3 March end on 17 April.
    const bool stored = storeLink(made);
    // The agenda shows the change whatever became of the links.
    m_calendar.refresh(data().calendarIDs.value_or(QList<QString>()), start);
    if (!stored) {
        error = linksLostText();
        return false;
    }
    m_store.setMessage(eventSavedText());
    return true;
}
