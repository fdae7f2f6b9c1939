#pragma once
// The search across records: tasks, projects, notes, clients and knowledge
// pages whose text holds the query, grouped by space. It reads the active
// space and, from the personal office, the spaces authorised for its
// briefing; it changes nothing.
#include "records/reference.h"
#include "world/world.h"

#include <QString>

namespace Search {

inline constexpr qsizetype minCharacters = 2; // user-perceived, as typed
inline constexpr qsizetype maxPerKind = 30;   // rows of one kind in one space

struct Hit {
    enum class Kind { task, project, note, client, knowledge };
    Kind kind;
    QString text;                          // the row as shown
    std::optional<WorkspaceRecord> record; // tasks, projects and notes open in the editor
};

struct Group {
    QUuid spaceID;
    QString name;
    QList<Hit> hits;
};

// Whether the query is long enough to search at all.
bool searches(const QString &query);

// Whether `first` followed directly by `second` contains `query`: case is
// ignored, accents are not, nothing is trimmed or split.
bool matches(const QString &first, const QString &second, const QString &query);

// The results for the world as it stands; empty below the threshold. A
// space with no match contributes no group.
QList<Group> results(const World &world, const QString &query);
// How many records a search of the world reads.
qsizetype scope(const World &world);

// The status text after opening a record found in another space.
QString openedElsewhere(const QString &spaceName); // "Abre o registo encontrado em <name>"

// A task, project or note found earlier, as `space` stores it now (the
// first of its kind with its id), or none when it is gone: a result shown
// since an unrelated change opens what is stored, not what was found.
std::optional<WorkspaceRecord> stored(const WorkspaceData &space, const WorkspaceRecord &found);

} // namespace Search
