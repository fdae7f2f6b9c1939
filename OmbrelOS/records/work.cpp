/*
 * Builds new project, note, event and inbox records and expands the JSON and member macros for the
 * four types.
 */
#include "records/work.h"
#include "core/json_impl.h"

WorkProject::WorkProject(QString title, QString detail) : id(newId()), title(std::move(title)), detail(std::move(detail)) {}

// Inside the initializers a repeated name means the parameter, so title(std::move(title)) moves
// the argument into the member.
WorkNote::WorkNote(QString title, QString text, std::optional<QUuid> projectID)
    : projectID(projectID), id(newId()), title(std::move(title)), text(std::move(text))
{
}

WorkEvent::WorkEvent(QString title, Instant date) : id(newId()), title(std::move(title)), date(date) {}

// This text goes into the `source` field; rewording it leaves records made earlier with the old
// wording.
QString WorkInbox::manualSource() { return QStringLiteral("Registo manual"); }
QString WorkInbox::mailSource() { return QStringLiteral("E-mail · IMAP"); }

WorkInbox::WorkInbox(QString title, Instant created, QString detail, QString source)
    : id(newId()), title(std::move(title)), detail(std::move(detail)), source(std::move(source)),
      created(created)
{
}

JSON_RECORD_IMPL(WorkProject)
JSON_RECORD_IMPL(WorkNote)
JSON_RECORD_IMPL(WorkEvent)
JSON_RECORD_IMPL(WorkInbox)

RECORD_MEMBERS_IMPL(WorkProject)

RECORD_MEMBERS_IMPL(WorkInbox)

RECORD_MEMBERS_IMPL(WorkEvent)

RECORD_MEMBERS_IMPL(WorkNote)
