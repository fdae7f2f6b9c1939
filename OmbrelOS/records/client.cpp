/*
 * Constructors that give each new record an id of its own; the default ones in the header leave it
 * null, to be filled by reading.
 */
#include "records/client.h"
#include "core/json_impl.h"

WorkClient::WorkClient(QString name) : id(newId()), name(std::move(name)) {}

QString Knowledge::userSource() { return QStringLiteral("Introduzido pelo utilizador"); }

// The page starts common to the space, since clientID stays empty, and confirmed by its default.
// Inside the initialisers `title` and `text` name the parameters, which are moved from.
Knowledge::Knowledge(QString title, QString text, Instant date)
    : id(newId()), title(std::move(title)), text(std::move(text)), source(userSource()),
      date(date)
{
}

MonthlyRoutine::MonthlyRoutine(QUuid clientID, std::optional<QUuid> agentID, bool enabled)
    : id(newId()), clientID(clientID), agentID(agentID), enabled(enabled)
{
}

ProjectTemplate::ProjectTemplate(QString name, QList<WorkTask> tasks, Instant anchor)
    : id(newId()), name(std::move(name)), tasks(std::move(tasks)), anchor(anchor)
{
}

JSON_RECORD_IMPL(WorkClient)
JSON_RECORD_IMPL(Knowledge)
JSON_RECORD_IMPL(MonthlyRoutine)
JSON_RECORD_IMPL(ProjectTemplate)

RECORD_MEMBERS_IMPL(WorkClient)

RECORD_MEMBERS_IMPL(ProjectTemplate)

RECORD_MEMBERS_IMPL(Knowledge)

RECORD_MEMBERS_IMPL(MonthlyRoutine)
