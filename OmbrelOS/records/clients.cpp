/*
 * Looks up the clients of a space whose list may be absent, which reads as an empty list or a null
 * pointer.
 */
#include "records/clients.h"
#include "records/reference.h"

QList<WorkClient> Clients::customerList(const WorkspaceData &space)
{
    return space.clients ? *space.clients : QList<WorkClient>();
}

const WorkClient *Clients::firstClient(const WorkspaceData &space, const QUuid &id)
{
    return space.clients ? firstWithId(*space.clients, id) : nullptr;
}

// The pointer is into the space's own list: use it before that list changes.
const WorkClient *Clients::activeClient(const WorkspaceData &space, const QUuid &id)
{
    if (space.clients)
        for (const WorkClient &c : *space.clients)
            if (c.id == id && !c.archived)
                return &c;
    return nullptr;
}
