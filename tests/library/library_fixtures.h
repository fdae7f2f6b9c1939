#pragma once
// Small campuses for the library's tests.
#include "testing.h"

#include "core/identity.h"
#include "world/world.h"

#include <QFile>

namespace libfix {

inline CampusSpace space(const QString &name, bool personal = false)
{
    CampusSpace s(name, QStringLiteral("Atividade"), QStringLiteral("building.2"), Studio(10, 8));
    if (personal)
        s.personal = true;
    return s;
}

// A world whose campus is `spaces`, the one at `active` open with `live`
// as its records (the entry keeps its own `work` until the next commit).
inline World campus(const QList<CampusSpace> &spaces, qsizetype active = 0, std::optional<WorkspaceData> live = {})
{
    World w;
    w.spaces = spaces;
    w.activeSpaceID = spaces.at(active).id;
    w.spaceName = spaces.at(active).name;
    w.work = live ? live : spaces.at(active).work;
    return w;
}

inline void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline WorkTask task(const QString &title, const QString &detail = {}, bool archived = false)
{
    WorkTask t(title);
    t.detail = detail;
    t.archived = archived;
    return t;
}

} // namespace libfix
