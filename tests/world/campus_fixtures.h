#pragma once
// Small worlds for the campus and space access tests.
#include "shared_fixtures.h"
#include "testing.h"

#include "world/world.h"
#include "world/world_codec.h"

namespace fixtures {

inline CampusSpace space(const QString &name, const QString &symbol = QStringLiteral("building.2"))
{
    return CampusSpace(name, QStringLiteral("Atividade"), symbol, Studio(10, 8));
}

inline WorkspaceData withTask(const QString &title)
{
    WorkspaceData d;
    d.tasks.append(WorkTask(title));
    return d;
}

inline QStringList taskTitles(const WorkspaceData &d) { return pluck(d.tasks, &WorkTask::title); }

// The names of agents or of spaces.
template <class T>
QStringList names(const QList<T> &list)
{
    return pluck(list, &T::name);
}

// A world whose campus is `spaces`, with the office fields of the entry at
// `active` loaded as the active space (callers set the rest).
inline World campus(const QList<CampusSpace> &spaces, qsizetype active = 0)
{
    World w;
    w.spaces = spaces;
    w.activeSpaceID = spaces.at(active).id;
    w.spaceName = spaces.at(active).name;
    w.studio = spaces.at(active).studio;
    w.workstations = spaces.at(active).workstations;
    w.conversation = spaces.at(active).conversation;
    w.coreAppearances = spaces.at(active).coreAppearances;
    return w;
}

inline QByteArray doc(const World &w) { return WorldCodec::encode(w); }

} // namespace fixtures
