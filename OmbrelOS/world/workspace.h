#pragma once
// The complete set of records of one space.
#include "agents/local_function.h"
#include "agents/run.h"
#include "calendar/calendar_link.h"
#include "connections/orders.h"
#include "finance/finance.h"
#include "library/attachment.h"
#include "mail/mail_settings.h"
#include "records/client.h"
#include "records/task.h"
#include "records/work.h"
#include "tables/table.h"
#include "agents/bot.h"

#include <QSet>
#include <functional>

struct WorkspaceData {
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
    std::optional<FinanceData> finance;
    std::optional<QList<QString>> calendarIDs;
    std::optional<MailSettings> mail;
    QList<WorkTask> tasks;
    QList<WorkProject> projects;
    QList<WorkNote> notes;
    QList<WorkEvent> events;
    QList<WorkInbox> inbox;
    QList<QUuid> briefingSpaces;

    // The finance book, or an empty one when the space has none yet.
    FinanceData financial() const;
    // Changes the book in place, creating it when absent.
    void editFinance(const std::function<void(FinanceData &)> &change);

    // The order register: merge an import, and make the follow-up task of an order.
    void importOrders(const QList<LocalOrder> &incoming);
    void taskForOrder(const QUuid &orderID);

    // The space's clients (empty when absent, unfiltered).
    QList<WorkClient> customerList() const;
    // The first client with the id, archived or not; null when none.
    const WorkClient *firstClient(const QUuid &id) const;
    // The first client with the id that is not archived; null when none.
    const WorkClient *activeClient(const QUuid &id) const;

    // The count line of the briefings (records/briefing.cpp): the open
    // tasks, those overdue at `at` and those awaiting approval, as
    // "N tarefas pendentes · N em atraso · N para aprovação.".
    QString taskSummary(Instant at) const;

    // Completion gate (records/gate.cpp).
    QList<WorkTask> blocking(const WorkTask &task) const;
    void setStatus(const QUuid &taskID, WorkStatus status);


    // Inbox conversion (records/inbox_conversion.cpp).
    void convertInbox(const QUuid &inboxID);


    // Project templates (records/templates.cpp).
    void saveTemplate(const WorkProject &project);
    void saveTemplate(const WorkProject &project, Instant at); // `at`: the anchor when no task is due
    void instantiate(const ProjectTemplate &templ, const QString &title, const std::optional<QUuid> &clientID,
                     Instant start, const QUuid &space, const QSet<QUuid> &activeAgents);


    // Monthly routines (records/monthly.cpp): the month of `month` in the local calendar.
    void generateMonthly(const MonthlyRoutine &routine, Instant month);


    // The agents' local functions (agents/local_execution.cpp). An agent's
    // function is due when the agent is not suspended, has a function and
    // this space holds no report of that agent and function dated on the
    // local day of `at`.
    bool localDue(const Bot &agent, Instant at) const;
    void executeLocal(const Bot &agent, Instant at, bool force = false);


    // Calendar links (calendar/calendar_link.cpp): checks a choice of task,
    // project and client against these records and completes it (the task
    // decides the project, the project the client); and its one-line label.
    CalendarLink relation(const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                          const std::optional<QUuid> &task) const;
    QString relationLabel(const std::optional<QUuid> &project, const std::optional<QUuid> &client,
                          const std::optional<QUuid> &task) const;

    template <class F>
    static void fields(F &&f)
    {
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
