#pragma once
// A small campus for the tests of the record operations: the active space,
// whose records and agents live in the world's top-level fields, and one
// other space, whose records live in its campus entry.
#include "shared_fixtures.h"
#include "testing.h"

#include "core/json_impl.h"
#include "world/world.h"

namespace fixture {

inline WorkTask task(const QString &title, WorkStatus status = WorkStatus::todo)
{
    WorkTask t(title);
    t.status = status;
    return t;
}

struct Campus {
    World world;
    QUuid active;
    QUuid other;

    Campus()
    {
        CampusSpace a(QStringLiteral("Atelier"), QStringLiteral("Design"), QStringLiteral("building.2"), Studio());
        CampusSpace b(QStringLiteral("Loja"), QStringLiteral("Vendas"), QStringLiteral("cart"), Studio());
        b.work = WorkspaceData();
        b.bots = QList<Bot>();
        active = a.id;
        other = b.id;
        world.spaces = QList<CampusSpace>{a, b};
        world.activeSpaceID = active;
        world.spaceName = a.name;
        world.work = WorkspaceData();
    }

    WorkspaceData &records() { return *world.work; }
    WorkspaceData &otherRecords() { return *world.space(other)->work; }
    QList<Bot> &otherAgents() { return *world.space(other)->bots; }
};

using ::refusal;

} // namespace fixture
