/*
 * Finds a space's records by id and writes them back, so callers need not know where they lie.
 * data(), agents() and editWorkspace() ask isActive() first: the active space is served from
 * World's top-level fields, another from its entry in `spaces`. For an unknown id the two readers
 * return empty values, while editWorkspace() throws.
 */
#include "world/world.h"
#include "core/json_impl.h"
#include "records/reference.h"

JSON_RECORD_IMPL(CampusSpace)
JSON_RECORD_IMPL(World)

Studio World::environment() const { return studio ? *studio : Studio::initial(furniture); }

const CampusSpace *World::space(const QUuid &spaceID) const
{
    return spaces ? firstWithId(*spaces, spaceID) : nullptr;
}

CampusSpace *World::space(const QUuid &spaceID)
{
    // as_const picks the const overload; without it this function would call itself without end.
    const CampusSpace *found = std::as_const(*this).space(spaceID);
    if (!found)
        return nullptr;
    // The same entry, reached by a path that unshares the list first: the
    // pointer is for writing.
    const qsizetype at = found - spaces->constData();
    return &(*spaces)[at];
}

WorkspaceData World::workspace() const { return work ? *work : WorkspaceData(); }

bool World::isPersonal() const
{
    if (!activeSpaceID)
        return false;
    const CampusSpace *s = space(*activeSpaceID);
    return s && s->isPersonal();
}

QList<BriefingSource> World::briefingSources() const
{
    QList<BriefingSource> sources;
    if (!activeSpaceID)
        return sources;
    const WorkspaceData own = workspace();
    sources.append(BriefingSource{*activeSpaceID, spaceName, own});
    if (isPersonal() && spaces) {
        for (const CampusSpace &s : *spaces) {
            // The active space already stands first, so it is not added twice: with A active and B
            // and A chosen, the result is A, B. The order is that of `spaces`, not of the choice.
            if (s.id == *activeSpaceID || !own.briefingSpaces.contains(s.id))
                continue;
            sources.append(BriefingSource{s.id, s.name, s.work ? *s.work : WorkspaceData()});
        }
    }
    return sources;
}

WorkspaceData World::data(const QUuid &spaceID) const
{
    if (isActive(spaceID))
        return workspace();
    const CampusSpace *s = space(spaceID);
    return s && s->work ? *s->work : WorkspaceData();
}

QList<Bot> World::agents(const QUuid &spaceID) const
{
    if (isActive(spaceID))
        return bots;
    const CampusSpace *s = space(spaceID);
    return s && s->bots ? *s->bots : QList<Bot>();
}

void World::editWorkspace(const QUuid &spaceID, const std::function<void(WorkspaceData &)> &body)
{
    if (!space(spaceID))
        throw WorkspaceError(QStringLiteral("O espaço de destino já não existe."));
    WorkspaceData copy = data(spaceID);
    body(copy);
    // For the active space only the top-level `work` is replaced; its campus entry stays as it
    // was.
    if (isActive(spaceID))
        work = std::move(copy);
    else
        space(spaceID)->work = std::move(copy);
}

RECORD_MEMBERS_IMPL(CampusSpace)

World::World() = default;
RECORD_MEMBERS_IMPL(World)
