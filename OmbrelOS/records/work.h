#pragma once
// The plain work records of a space besides tasks: projects, notes, local
// appointments and inbox requests. They point to other records by id and
// check nothing themselves; the default constructor is the blank value the
// reader fills, the other constructors make a new record with a new id.
#include "core/json_fwd.h"

struct WorkProject {
    QUuid id;
    std::optional<QUuid> spaceID;
    QString title;
    QString detail;
    bool archived = false;
    std::optional<QUuid> clientID;
    std::optional<QString> routineKey; // set only on projects made by a monthly routine

    WorkProject() = default; // blank, for reading
    explicit WorkProject(QString title, QString detail = {});
    RECORD_MEMBERS(WorkProject)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkProject::id);
        f("spaceID", &WorkProject::spaceID);
        f("title", &WorkProject::title);
        f("detail", &WorkProject::detail);
        f("archived", &WorkProject::archived);
        f("clientID", &WorkProject::clientID);
        f("routineKey", &WorkProject::routineKey);
    }
};

struct WorkNote {
    std::optional<QUuid> projectID;
    QUuid id;
    QString title;
    QString text;
    bool archived = false;

    WorkNote() = default; // blank, for reading
    explicit WorkNote(QString title, QString text = {}, std::optional<QUuid> projectID = std::nullopt);
    RECORD_MEMBERS(WorkNote)

    template <class F>
    static void fields(F &&f)
    {
        f("projectID", &WorkNote::projectID);
        f("id", &WorkNote::id);
        f("title", &WorkNote::title);
        f("text", &WorkNote::text);
        f("archived", &WorkNote::archived);
    }
};

// A local appointment. `recurrence` is kept as the stored text ("Diária",
// "Semanal", "Mensal", "Não repetir" or anything else); the calendar reads it.
struct WorkEvent {
    std::optional<QUuid> projectID;
    std::optional<QUuid> clientID;
    QUuid id;
    QString title;
    Instant date;
    std::optional<Instant> endDate;
    std::optional<QString> recurrence;
    std::optional<bool> allDay; // absent counts as false
    std::optional<QUuid> taskID;
    QString detail;
    bool archived = false;

    WorkEvent() = default; // blank, for reading
    WorkEvent(QString title, Instant date);

    bool isAllDay() const { return allDay.value_or(false); }
    RECORD_MEMBERS(WorkEvent)

    template <class F>
    static void fields(F &&f)
    {
        f("projectID", &WorkEvent::projectID);
        f("clientID", &WorkEvent::clientID);
        f("id", &WorkEvent::id);
        f("title", &WorkEvent::title);
        f("date", &WorkEvent::date);
        f("endDate", &WorkEvent::endDate);
        f("recurrence", &WorkEvent::recurrence);
        f("allDay", &WorkEvent::allDay);
        f("taskID", &WorkEvent::taskID);
        f("detail", &WorkEvent::detail);
        f("archived", &WorkEvent::archived);
    }
};

struct WorkInbox {
    static QString manualSource();  // "Registo manual"
    static QString mailSource();    // "E-mail · IMAP"

    std::optional<QString> externalID; // key in the outside source it came from
    QUuid id;
    QString title;
    QString detail;
    QString source;
    Instant created;
    bool processed = false;

    WorkInbox() = default; // blank, for reading
    WorkInbox(QString title, Instant created, QString detail = {}, QString source = manualSource());
    RECORD_MEMBERS(WorkInbox)

    template <class F>
    static void fields(F &&f)
    {
        f("externalID", &WorkInbox::externalID);
        f("id", &WorkInbox::id);
        f("title", &WorkInbox::title);
        f("detail", &WorkInbox::detail);
        f("source", &WorkInbox::source);
        f("created", &WorkInbox::created);
        f("processed", &WorkInbox::processed);
    }
};

JSON_RECORD(WorkProject)
JSON_RECORD(WorkNote)
JSON_RECORD(WorkEvent)
JSON_RECORD(WorkInbox)
