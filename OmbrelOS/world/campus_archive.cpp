/*
 * Decides whether a restored world can be used and moves spaces out of the campus into the
 * archive. validate() reads without changing anything and throws one and the same error for each
 * failure. archiveSpace() captures the open space, makes its checks, opens another space if the
 * leaving one is active, and then moves the entry.
 */
#include "world/campus.h"

#include <QSet>
#include <algorithm>

namespace {
bool inRange(qint64 cells) { return cells >= 5 && cells <= 24; }

// A plan the program can draw and edit: a size in range and everything on it.
bool drawable(const Studio &plan)
{
    if (!inRange(plan.width) || !inRange(plan.depth) || !plan.fits(plan.width, plan.depth))
        return false;
    for (const RoomObject &o : plan.objects)
        if (o.x < 0 || o.y < 0)
            return false;
    // Zones may be absent, but one that is present needs a positive size as well as a non-negative
    // position.
    if (plan.zones)
        for (const RoomZone &z : *plan.zones)
            if (z.x < 0 || z.y < 0 || z.width <= 0 || z.depth <= 0)
                return false;
    return true;
}

QString personalOfficeRefusal() { return QStringLiteral("O gabinete pessoal não pode ser removido."); }
} // namespace

namespace Campus {

void validate(const World &w)
{
    const WorkspaceError invalid(QStringLiteral("A cópia contém uma planta ou identificação de espaço inválida."));
    const QList<CampusSpace> spaces = w.spaces.value_or(QList<CampusSpace>());
    const QList<CampusSpace> archived = w.archivedSpaces.value_or(QList<CampusSpace>());

    if (!drawable(w.environment()))
        throw invalid;
    for (const QList<CampusSpace> *list : {&spaces, &archived})
        for (const CampusSpace &s : *list)
            if (!drawable(s.studio))
                throw invalid;

    QSet<QUuid> ids;
    ids.reserve(spaces.size() + archived.size());
    for (const QList<CampusSpace> *list : {&spaces, &archived})
        for (const CampusSpace &s : *list)
            ids.insert(s.id);
    // A repeated id collapses in the set: three spaces with two distinct ids give 2 against 3.
    // Campus and archive are counted together, so an id found in both fails too.
    if (ids.size() != spaces.size() + archived.size())
        throw invalid;

    // A world without a list needs no active id. An empty list fails, since no entry can match.
    if (w.spaces && !(w.activeSpaceID && w.space(*w.activeSpaceID)))
        throw invalid;
}

bool isWorking(const World &w, const QUuid &spaceID)
{
    const WorkspaceData records = w.data(spaceID);
    return records.runs && std::any_of(records.runs->cbegin(), records.runs->cend(),
                                       [](const AgentRun &run) { return run.state == RunState::running; });
}

void archiveSpace(const QUuid &id, World &w)
{
    // Done before the lookup, so that the copy archived below holds the latest changes if this
    // space is the active one.
    capture(w);
    const CampusSpace *found = w.space(id);
    if (!found || found->isPersonal())
        throw WorkspaceError(personalOfficeRefusal());
    // Counting the other spaces rather than the entries keeps a campus with a
    // repeated id from being emptied.
    QList<CampusSpace> &spaces = *w.spaces;
    const auto other = [&](const CampusSpace &s) { return s.id != id; };
    if (spaces.size() < 2 || std::none_of(spaces.cbegin(), spaces.cend(), other))
        throw WorkspaceError(personalOfficeRefusal());

    if (isWorking(w, id))
        throw WorkspaceError(QStringLiteral("Aguarda que o trabalho deste espaço termine."));

    const CampusSpace leaving = *found;
    if (w.isActive(id)) {
        auto next = std::find_if(spaces.cbegin(), spaces.cend(),
                                 [&](const CampusSpace &s) { return other(s) && s.isPersonal(); });
        if (next == spaces.cend())
            next = std::find_if(spaces.cbegin(), spaces.cend(), other);
        const QUuid nextID = next->id; // activate() writes to the list
        // The switch comes while the leaving entry is still listed, so the active id does not end
        // up naming a removed space.
        activate(nextID, w);
    }

    if (!w.archivedSpaces)
        w.archivedSpaces = QList<CampusSpace>();
    w.archivedSpaces->append(leaving);
    w.spaces->removeIf([&](const CampusSpace &s) { return s.id == id; });
}

} // namespace Campus
