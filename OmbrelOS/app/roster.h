#pragma once
// Who is who in the active space's office, for the person panel and the
// team and workstations sheet: a character's open tasks, its agent, the
// desks it may be given and the assignment itself. Characters are known by
// name: "Tu", "Arquiteto", "Recursos Humanos" and the agents.
#include "records/task.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

struct Bot;
struct World;

namespace Roster {
// The user, the two fixed characters, then every agent (suspended ones
// included) in stored order.
QList<QString> characters(const World &world);
// The first agent of the active space with that name, or null.
const Bot *agent(const World &world, const QString &name);
// The name a task is assigned to: its agent's current name while the agent
// belongs to the space, else the task's owner.
QString responsible(const World &world, const WorkTask &task);
// The active space's tasks that are neither archived nor done and whose
// responsible name is `name`, in stored order.
QList<WorkTask> openTasks(const World &world, const QString &name);

// One desk a character may be given: the picker's label and its tag.
struct DeskEntry {
    QString label; // the room's name (or "Área comum"), " · ", column and row from 1
    QString tag;   // the desk's id as text
    bool operator==(const DeskEntry &) const = default;
};
// The desks of the active plan in stored order, without those assigned to
// another character; the character's own desk stays.
QList<DeskEntry> desks(const World &world, const QString &name);
// The tag of the character's desk, or empty when it has none.
QString assigned(const World &world, const QString &name);
// Gives the character the desk with this tag; any other text (the empty
// tag of "Sem posto") takes its desk away. Creates the map when absent.
void assign(World &world, const QString &name, const QString &tag);
} // namespace Roster
