/*
 * These functions work directly on World values: the checks and texts only read, while addSpace,
 * setSymbol and recover change the world they are handed and leave saving to the caller. Creating
 * a space takes two steps, newSpace to build the value and addSpace to append it. Both throwing
 * functions test everything before their first write, so a refusal leaves the world as it was.
 */
#include "app/campus_screen.h"

#include "records/reference.h"
#include "world/campus.h"

namespace CampusScreen {

QString exportFileName() { return QStringLiteral("Teravin-campus.json"); }

QString planSummary(const Studio &plan)
{
    return QStringLiteral("%1 × %2 · %3 objetos").arg(plan.width).arg(plan.depth).arg(plan.objects.size());
}

bool isWorking(const World &world, const QUuid &spaceID) { return Campus::isWorking(world, spaceID); }

bool removable(const CampusSpace &space) { return !space.isPersonal(); }

bool acceptsName(const QString &typed) { return !typed.trimmed().isEmpty(); }

CampusSpace newSpace(const QString &typedName, const QString &purpose, const QString &symbol)
{
    CampusSpace space = Campus::starter(typedName.trimmed(), purpose, symbol);
    space.personal = false;
    return space;
}

void addSpace(World &world, const CampusSpace &space)
{
    if (!world.spaces)
        throw WorkspaceError(QStringLiteral("Este mundo não tem uma lista de espaços: o espaço não foi criado."));
    world.spaces->append(space);
}

void setSymbol(World &world, const QUuid &spaceID, const QString &symbol)
{
    if (CampusSpace *space = world.space(spaceID))
        space->symbol = symbol;
}

void recover(World &world, const QUuid &spaceID)
{
    const CampusSpace *found = world.archivedSpaces ? firstWithId(*world.archivedSpaces, spaceID) : nullptr;
    if (!found)
        throw WorkspaceError(QStringLiteral("Este espaço já não está entre os espaços removidos."));
    if (!world.spaces)
        throw WorkspaceError(QStringLiteral("Este mundo não tem uma lista de espaços: o espaço não foi recuperado."));
    // Copied out before the removal, because `found` points into the very list that removeIf is
    // about to shrink.
    const CampusSpace space = *found;
    world.archivedSpaces->removeIf([&](const CampusSpace &s) { return s.id == spaceID; });
    world.spaces->append(space);
}

} // namespace CampusScreen
