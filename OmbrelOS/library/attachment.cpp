/*
 * Builds a new attachment with its own new id and the caller's name, content and date; it starts
 * out unarchived.
 */
#include "library/attachment.h"
#include "core/json_impl.h"

WorkAttachment::WorkAttachment(QString name, Bytes data, std::optional<QUuid> projectID, std::optional<QUuid> taskID,
                               Instant date)
    : id(newId()), name(std::move(name)), data(std::move(data)), projectID(projectID), taskID(taskID),
      date(date)
{
}

JSON_RECORD_IMPL(WorkAttachment)

RECORD_MEMBERS_IMPL(WorkAttachment)
