#pragma once
#include "core/json_fwd.h"

// One file attached to a space, its whole content kept in the world.
// Attachments are never removed, only archived.
struct WorkAttachment {
    QUuid id;
    QString name;  // last path component at import, extension included
    Bytes data;
    std::optional<QUuid> projectID;
    std::optional<QUuid> taskID; // set by no screen; carried unchanged
    Instant date;                // when it was imported
    bool archived = false;

    WorkAttachment() = default; // blank, for reading
    // A new attachment imported now unless `date` is given.
    WorkAttachment(QString name, Bytes data, std::optional<QUuid> projectID, std::optional<QUuid> taskID,
                   Instant date);
    RECORD_MEMBERS(WorkAttachment)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &WorkAttachment::id);
        f("name", &WorkAttachment::name);
        f("data", &WorkAttachment::data);
        f("projectID", &WorkAttachment::projectID);
        f("taskID", &WorkAttachment::taskID);
        f("date", &WorkAttachment::date);
        f("archived", &WorkAttachment::archived);
    }
};
JSON_RECORD(WorkAttachment)
