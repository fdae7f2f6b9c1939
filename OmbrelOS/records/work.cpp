#include "records/work.h"
#include "core/json_impl.h"

WorkProject::WorkProject(QString title, QString detail) : id(newId()), title(std::move(title)), detail(std::move(detail)) {}

WorkNote::WorkNote(QString title, QString text, std::optional<QUuid> projectID)
    : projectID(projectID), id(newId()), title(std::move(title)), text(std::move(text))
{
}

WorkEvent::WorkEvent(QString title, Instant date) : id(newId()), title(std::move(title)), date(date) {}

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

WorkProject::WorkProject(const WorkProject &) = default;
WorkProject::WorkProject(WorkProject &&) noexcept = default;
WorkProject &WorkProject::operator=(const WorkProject &) = default;
WorkProject &WorkProject::operator=(WorkProject &&) noexcept = default;
WorkProject::~WorkProject() = default;

WorkInbox::WorkInbox(const WorkInbox &) = default;
WorkInbox::WorkInbox(WorkInbox &&) noexcept = default;
WorkInbox &WorkInbox::operator=(const WorkInbox &) = default;
WorkInbox &WorkInbox::operator=(WorkInbox &&) noexcept = default;
WorkInbox::~WorkInbox() = default;

WorkEvent::WorkEvent(const WorkEvent &) = default;
WorkEvent::WorkEvent(WorkEvent &&) noexcept = default;
WorkEvent &WorkEvent::operator=(const WorkEvent &) = default;
WorkEvent &WorkEvent::operator=(WorkEvent &&) noexcept = default;
WorkEvent::~WorkEvent() = default;

WorkNote::WorkNote(const WorkNote &) = default;
WorkNote::WorkNote(WorkNote &&) noexcept = default;
WorkNote &WorkNote::operator=(const WorkNote &) = default;
WorkNote &WorkNote::operator=(WorkNote &&) noexcept = default;
WorkNote::~WorkNote() = default;
