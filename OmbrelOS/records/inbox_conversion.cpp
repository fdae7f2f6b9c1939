// Turning an inbox request into a task of the same space.
#include "world/workspace.h"

void WorkspaceData::convertInbox(const QUuid &inboxID)
{
    // Searched through const access: a request already handled leaves the
    // inbox as it is, shared with the last save.
    const auto request = std::find_if(inbox.cbegin(), inbox.cend(), [&](const WorkInbox &r) { return r.id == inboxID; });
    if (request == inbox.cend() || request->processed)
        return;
    const qsizetype at = request - inbox.cbegin();
    // The task keeps the request's id, so a request never gives two tasks.
    const bool made = std::any_of(tasks.cbegin(), tasks.cend(), [&](const WorkTask &t) { return t.inboxID == inboxID; });
    if (!made) {
        WorkTask task(request->title);
        task.detail = QStringLiteral("Origem: ") + request->source + QLatin1Char('\n') + request->detail;
        task.inboxID = inboxID;
        tasks.append(task);
    }
    inbox[at].processed = true;
}
