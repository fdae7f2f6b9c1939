/*
 * Gathers one space's tasks, projects, mail, finance and other records into a single value that is
 * copied, changed and stored back whole. World holds the active space's value in its own `work`
 * and another space's inside its CampusSpace entry. The static fields() hands each key and its
 * member to a callable, so generic code can walk the record. BriefingSource pairs a copy of such a
 * value with its space's id and name.
 */
#pragma once
// The complete set of records of one space.
#include "agents/local_function.h"
#include "agents/run.h"
#include "calendar/calendar_link.h"
#include "connections/orders.h"
#include "library/attachment.h"
#include "mail/mail_settings.h"
#include "records/client.h"
#include "records/task.h"
#include "records/work.h"
#include "tables/table.h"
#include "agents/bot.h"
#include "core/boxed.h"

#include <QSet>

// Held behind a pointer, so that a change to the finance records rebuilds
// what uses them, not everything that reads a space.
struct FinanceData;

struct WorkspaceData {
    // An optional list can be absent as well as empty, so test it before dereferencing; the plain
    // lists further down simply start empty.
    std::optional<QList<Bot>> removedAgents;
    std::optional<QList<WorkTable>> tables;
    std::optional<QList<CalendarLink>> calendarLinks;
    std::optional<Instant> shopifyUpdated;
    std::optional<QList<LocalOrder>> orders;
    std::optional<QList<LocalReport>> localReports;
    std::optional<QList<ProjectTemplate>> templates;
    std::optional<QList<WorkAttachment>> attachments;
    std::optional<QList<AgentRun>> runs;
    std::optional<QList<WorkClient>> clients;
    std::optional<QList<Knowledge>> knowledge;
    std::optional<QList<MonthlyRoutine>> routines;
    std::optional<QList<QString>> hiddenWidgets;
    std::optional<QList<QUuid>> deferredQuestions;
    Boxed<FinanceData> finance;
    std::optional<QList<QString>> calendarIDs;
    std::optional<MailSettings> mail;
    QList<WorkTask> tasks;
    QList<WorkProject> projects;
    QList<WorkNote> notes;
    QList<WorkEvent> events;
    QList<WorkInbox> inbox;
    // Ids of other spaces whose records World::briefingSources() adds, which it does only while
    // the personal office is active; an id without a campus entry adds nothing.
    QList<QUuid> briefingSpaces;

    WorkspaceData();
    RECORD_MEMBERS(WorkspaceData)

    template <class F>
    static void fields(F &&f)
    {
        // Code that walks the record through fields() sees only what is listed here, so a new
        // member needs its own line.
        f("removedAgents", &WorkspaceData::removedAgents);
        f("tables", &WorkspaceData::tables);
        f("calendarLinks", &WorkspaceData::calendarLinks);
        f("shopifyUpdated", &WorkspaceData::shopifyUpdated);
        f("orders", &WorkspaceData::orders);
        f("localReports", &WorkspaceData::localReports);
        f("templates", &WorkspaceData::templates);
        f("attachments", &WorkspaceData::attachments);
        f("runs", &WorkspaceData::runs);
        f("clients", &WorkspaceData::clients);
        f("knowledge", &WorkspaceData::knowledge);
        f("routines", &WorkspaceData::routines);
        f("hiddenWidgets", &WorkspaceData::hiddenWidgets);
        f("deferredQuestions", &WorkspaceData::deferredQuestions);
        f("finance", &WorkspaceData::finance);
        f("calendarIDs", &WorkspaceData::calendarIDs);
        f("mail", &WorkspaceData::mail);
        f("tasks", &WorkspaceData::tasks);
        f("projects", &WorkspaceData::projects);
        f("notes", &WorkspaceData::notes);
        f("events", &WorkspaceData::events);
        f("inbox", &WorkspaceData::inbox);
        f("briefingSpaces", &WorkspaceData::briefingSpaces);
    }
};
JSON_RECORD(WorkspaceData)

// One space's name and records, as a source of the briefing and the search.
struct BriefingSource {
    QUuid id;
    QString name;
    WorkspaceData data;
};
