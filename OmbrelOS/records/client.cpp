#include "records/client.h"
#include "core/json_impl.h"

WorkClient::WorkClient(QString name) : id(newId()), name(std::move(name)) {}

QString Knowledge::userSource() { return QStringLiteral("Introduzido pelo utilizador"); }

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

WorkClient::WorkClient(const WorkClient &) = default;
WorkClient::WorkClient(WorkClient &&) noexcept = default;
WorkClient &WorkClient::operator=(const WorkClient &) = default;
WorkClient &WorkClient::operator=(WorkClient &&) noexcept = default;
WorkClient::~WorkClient() = default;

ProjectTemplate::ProjectTemplate(const ProjectTemplate &) = default;
ProjectTemplate::ProjectTemplate(ProjectTemplate &&) noexcept = default;
ProjectTemplate &ProjectTemplate::operator=(const ProjectTemplate &) = default;
ProjectTemplate &ProjectTemplate::operator=(ProjectTemplate &&) noexcept = default;
ProjectTemplate::~ProjectTemplate() = default;

Knowledge::Knowledge(const Knowledge &) = default;
Knowledge::Knowledge(Knowledge &&) noexcept = default;
Knowledge &Knowledge::operator=(const Knowledge &) = default;
Knowledge &Knowledge::operator=(Knowledge &&) noexcept = default;
Knowledge::~Knowledge() = default;

MonthlyRoutine::MonthlyRoutine(const MonthlyRoutine &) = default;
MonthlyRoutine::MonthlyRoutine(MonthlyRoutine &&) noexcept = default;
MonthlyRoutine &MonthlyRoutine::operator=(const MonthlyRoutine &) = default;
MonthlyRoutine &MonthlyRoutine::operator=(MonthlyRoutine &&) noexcept = default;
MonthlyRoutine::~MonthlyRoutine() = default;
