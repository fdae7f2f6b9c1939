#pragma once
#include "core/json_fwd.h"
#include <array>

enum class WorkStatus { todo, progress, review, done };
enum class WorkPriority { normal, high, urgent };

namespace WorkStatuses {
QString label(WorkStatus s);                       // stored text
std::optional<WorkStatus> from(const QString &text); // canonical equivalence
QList<WorkStatus> all();
} // namespace WorkStatuses

namespace WorkPriorities {
QString label(WorkPriority p);
std::optional<WorkPriority> from(const QString &text);
QList<WorkPriority> all();
QString symbol(WorkPriority p);        // symbol name the priority badge shows
std::array<double, 3> rgb(WorkPriority p); // sRGB, 0..1, opaque
} // namespace WorkPriorities

struct WorkCheck {
    QUuid id;
    QString title;
    bool done = false;

    WorkCheck() = default; // blank, for reading
    explicit WorkCheck(QString title, bool done = false) : id(newId()), title(std::move(title)), done(done) {}

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkCheck::id);
        f("title", &WorkCheck::title);
        f("done", &WorkCheck::done);
    }
};

struct WorkComment {
    QUuid id;
    QString text;
    Instant date;

    WorkComment() = default;
    explicit WorkComment(QString text, Instant date);

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkComment::id);
        f("text", &WorkComment::text);
        f("date", &WorkComment::date);
    }
};

struct WorkTask {
    QUuid id;
    QString title;
    QString detail;
    std::optional<QUuid> projectID;
    QString owner = QStringLiteral("Tu");
    std::optional<QUuid> agentID;
    std::optional<bool> receptionRequested;
    WorkStatus status = WorkStatus::todo;
    WorkPriority priority = WorkPriority::normal;
    std::optional<Instant> due;
    bool archived = false;
    std::optional<QUuid> inboxID;
    std::optional<QUuid> parentID;
    std::optional<QList<WorkCheck>> checks;
    std::optional<QList<QUuid>> dependencyIDs;
    std::optional<QString> blockedReason;
    std::optional<QList<WorkComment>> comments;

    WorkTask() = default; // blank, for reading
    explicit WorkTask(QString title);
    RECORD_MEMBERS(WorkTask)

    // Still to do: neither done nor archived.
    bool isOpen() const { return !archived && status != WorkStatus::done; }
    // Holds back the tasks that depend on it: not done, or archived (it
    // can then no longer be finished).
    bool holdsDependents() const { return status != WorkStatus::done || archived; }
    // Blocked by the user's own words: only an empty reason is no block.
    bool hasBlockReason() const { return blockedReason && !blockedReason->isEmpty(); }

    // Due on a calendar day before the day of `at` (local time zone), and open.
    bool overdue(Instant at) const;
    // The same test on days already known: `dueDay` the local day of the
    // due date, `today` the local day of the moment asked about.
    bool overdue(QDate dueDay, QDate today) const { return isOpen() && dueDay < today; }

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkTask::id);
        f("title", &WorkTask::title);
        f("detail", &WorkTask::detail);
        f("projectID", &WorkTask::projectID);
        f("owner", &WorkTask::owner);
        f("agentID", &WorkTask::agentID);
        f("receptionRequested", &WorkTask::receptionRequested);
        f("status", &WorkTask::status);
        f("priority", &WorkTask::priority);
        f("due", &WorkTask::due);
        f("archived", &WorkTask::archived);
        f("inboxID", &WorkTask::inboxID);
        f("parentID", &WorkTask::parentID);
        f("checks", &WorkTask::checks);
        f("dependencyIDs", &WorkTask::dependencyIDs);
        f("blockedReason", &WorkTask::blockedReason);
        f("comments", &WorkTask::comments);
    }
};

namespace json {
void write(Writer &w, WorkStatus v);
void read(Value &v, WorkStatus &out, Context &c);
void write(Writer &w, WorkPriority v);
void read(Value &v, WorkPriority &out, Context &c);
} // namespace json
JSON_RECORD(WorkCheck)
JSON_RECORD(WorkComment)
JSON_RECORD(WorkTask)
