#pragma once
#include "core/json_fwd.h"

// Ties one event series of the desktop calendars to a project, a client
// and a task of the space. `id` is the series' link identifier (calendar
// id, ":", item id), shared by every occurrence; a link not yet given to
// an event has the empty id.
struct CalendarLink {
    QString id;
    std::optional<QUuid> projectID;
    std::optional<QUuid> clientID;
    std::optional<QUuid> taskID;

    CalendarLink() = default;
    explicit CalendarLink(QString id, std::optional<QUuid> projectID = std::nullopt,
                          std::optional<QUuid> clientID = std::nullopt, std::optional<QUuid> taskID = std::nullopt)
        : id(std::move(id)), projectID(projectID), clientID(clientID), taskID(taskID) {}

    template <class F>
    static void fields(F &&f)
    {
        f("id", &CalendarLink::id);
        f("projectID", &CalendarLink::projectID);
        f("clientID", &CalendarLink::clientID);
        f("taskID", &CalendarLink::taskID);
    }
};
JSON_RECORD(CalendarLink)
