#pragma once
// The editor of one occurrence of a desktop calendar event, without its
// widgets: the form's state, how it is filled from the occurrence, when the
// change may go to the calendar, and the two saves: the links alone, kept
// in the space's records, or the occurrence itself, written to its own
// calendar (in a series, this occurrence only) and then the links.
#include "calendar/calendar_item.h"
#include "calendar/calendar_link.h"
#include "platform/calendar_store.h"

#include <QUuid>
#include <optional>

class CalendarBridge;
class Store;
struct WorkspaceData;

class EventEditorModel {
public:
    // `item` is the agenda entry of the occurrence, `spaceID` the space its
    // links point into. Nothing is read until `fill`.
    EventEditorModel(Store &store, CalendarBridge &calendar, CalendarItem item, QUuid spaceID);

    // ---- The form ------------------------------------------------------
    QString title;
    QString notes;
    QString location;
    Instant start; // the moment the form was made, until filled
    Instant end;   // an hour later
    bool allDay = false;
    // The chosen records, each an id as upper-case text or "" for none.
    QString project;
    QString client;
    QString task;
    // The reason the last save failed; "" when none did.
    QString error;

    const CalendarItem &item() const { return m_item; }
    const QUuid &spaceID() const { return m_spaceID; }
    // The records of the space, as the world holds them now.
    WorkspaceData data() const;

    // The occurrence in the bridge's last fetch: the first event whose
    // identifier is the item's. Looked up afresh at every call.
    std::optional<CalendarEvent> event() const;
    // Found, and its calendar takes changes.
    bool writable() const;
    // Whether "Guardar no calendário" is offered: writable, access granted,
    // a title that is not blank, and an end after the start.
    bool canSaveToCalendar() const;

    // Takes the occurrence's values (when it is found) and the item's links.
    void fill();

    // The occurrence's link, checked against the space's records and named
    // by the occurrence's series. Throws WorkspaceError.
    CalendarLink link() const;
    // Stores the link alone. True when the editor is done; otherwise the
    // reason is in `error` or the store's error text.
    bool saveLinks();
    // Writes the form into this occurrence of the calendar, then stores the
    // link and fetches the agenda again. True when the editor is done.
    bool saveEvent();

    static QString missingText();       // the occurrence is no longer fetched
    static QString unauthorizedText();  // access was withdrawn
    static QString noEditText();        // the calendar takes no change of it
    static QString linksLostText();     // the calendar changed, the links did not
    static QString linksSavedText();
    static QString eventSavedText();

private:
    bool storeLink(const CalendarLink &link);

    Store &m_store;
    CalendarBridge &m_calendar;
    CalendarItem m_item;
    QUuid m_spaceID;
};
