/*
 * Ties task statuses and priorities to their Portuguese texts, and builds new tasks and comments.
 * One table per enum serves the labels, the parsing and the JSON, so what is shown and what is
 * stored cannot drift apart.
 */
#include "records/task.h"
#include "core/identity.h"
#include "core/json_impl.h"

namespace {
// These texts are written into saved data: rewording one changes what is stored and which stored
// text is recognised.
const json::EnumTable<WorkStatus, 4> statusTable{{
    {WorkStatus::todo, u"Por fazer"},
    {WorkStatus::progress, u"Em curso"},
    {WorkStatus::review, u"Para aprovação"},
    {WorkStatus::done, u"Concluído"},
}};
const json::EnumTable<WorkPriority, 3> priorityTable{{
    {WorkPriority::normal, u"Normal"},
    {WorkPriority::high, u"Alta"},
    {WorkPriority::urgent, u"Urgente"},
}};
} // namespace

namespace WorkStatuses {
QString label(WorkStatus s) { return statusTable.text(s); }
std::optional<WorkStatus> from(const QString &text) { return statusTable.from(text); }
QList<WorkStatus> all() { return statusTable.all(); }
} // namespace WorkStatuses

namespace WorkPriorities {
QString label(WorkPriority p) { return priorityTable.text(p); }
std::optional<WorkPriority> from(const QString &text) { return priorityTable.from(text); }
QList<WorkPriority> all() { return priorityTable.all(); }

QString symbol(WorkPriority p)
{
    switch (p) {
    case WorkPriority::normal: return QStringLiteral("circle.fill");
    case WorkPriority::high: return QStringLiteral("arrow.up");
    case WorkPriority::urgent: return QStringLiteral("exclamationmark");
    }
    return {};
}

std::array<double, 3> rgb(WorkPriority p)
{
    switch (p) {
    case WorkPriority::normal: return {0.45, 0.74, 0.98};
    case WorkPriority::high: return {1.0, 0.72, 0.24};
    case WorkPriority::urgent: return {1.0, 0.43, 0.43};
    }
    // Reached only by a value outside the enum; it gives black.
    return {0, 0, 0};
}
} // namespace WorkPriorities

WorkComment::WorkComment(QString text, Instant date)
    : id(newId()), text(std::move(text)), date(date)
{
}

WorkTask::WorkTask(QString title) : id(newId()), title(std::move(title)) {}

bool WorkTask::overdue(Instant at) const
{
    // `due` is tested first because it is dereferenced afterwards. Only dates are compared: a task
    // due today at 09:00 is not overdue at 18:00, but is from the start of the next local day.
    return due && isOpen() && overdue(Days::localDate(*due), Days::localDate(at));
}


void json::write(Writer &w, WorkStatus v) { writeEnum(w, v, statusTable); }
void json::read(Value &v, WorkStatus &out, Context &c) { readEnum(v, out, c, statusTable); }
void json::write(Writer &w, WorkPriority v) { writeEnum(w, v, priorityTable); }
void json::read(Value &v, WorkPriority &out, Context &c) { readEnum(v, out, c, priorityTable); }

JSON_RECORD_IMPL(WorkCheck)
JSON_RECORD_IMPL(WorkComment)
JSON_RECORD_IMPL(WorkTask)

RECORD_MEMBERS_IMPL(WorkTask)
