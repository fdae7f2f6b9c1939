// Turning an inbox request into a task of the same space.
#include "records/inbox_conversion.h"

void Inbox::convertInbox(WorkspaceData &space, const QUuid &inboxID)
{
    // Searched through const access: a request already handled leaves the
    // space.inbox as it is, shared with the last save.
    const auto request = std::find_if(space.inbox.cbegin(), space.inbox.cend(), [&](const WorkInbox &r) { return r.id == inboxID; });
    if (request == space.inbox.cend() || request->processed)
        return;
    const qsizetype at = request - space.inbox.cbegin();
    // The task keeps the request's id, so a request never gives two space.tasks.
    const bool made = std::any_of(space.tasks.cbegin(), space.tasks.cend(), [&](const WorkTask &t) { return t.inboxID == inboxID; });
    if (!made) {
        WorkTask task(request->title);
        task.detail = QStringLiteral("Origem: ") + request->source + QLatin1Char('\n') + request->detail;
        task.inboxID = inboxID;
        space.tasks.append(task);
    }
    space.inbox[at].processed = true;
}
