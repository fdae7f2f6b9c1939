/*
 * Answers by name who is responsible for which task and who sits at which desk, reading the active
 * space's agents, tasks and workstation map. Names are compared and looked up through the Text
 * helpers rather than with plain equality. Desk ids travel as text without braces: desks and
 * assigned write them, and assign parses them back.
 */
#include "app/roster.h"

#include "core/text.h"
#include "world/world.h"

QList<QString> Roster::characters(const World &world)
{
    QList<QString> names{QStringLiteral("Tu"), QStringLiteral("Arquiteto"), QStringLiteral("Recursos Humanos")};
    for (const Bot &b : world.bots)
        names.append(b.name);
    return names;
}

const Bot *Roster::agent(const World &world, const QString &name)
{
    for (const Bot &b : world.bots)
        if (Text::same(b.name, name))
            return &b;
    return nullptr;
}

QString Roster::responsible(const World &world, const WorkTask &task)
{
    if (task.agentID)
        for (const Bot &b : world.bots)
            if (b.id == *task.agentID)
                return b.name;
    return task.owner;
}

QList<WorkTask> Roster::openTasks(const World &world, const QString &name)
{
    QList<WorkTask> out;
    if (!world.work)
        return out;
    // Going through responsible means a renamed agent keeps its tasks, since the stored agent id
    // resolves to the current name.
    for (const WorkTask &t : world.work->tasks)
        if (!t.archived && t.status != WorkStatus::done && Text::same(responsible(world, t), name))
            out.append(t);
    return out;
}

QList<Roster::DeskEntry> Roster::desks(const World &world, const QString &name)
{
    const Studio plan = world.environment();
    QList<DeskEntry> out;
    for (const RoomObject &o : plan.objects) {
        if (o.kind != Furnishing::desk)
            continue;
        bool taken = false;
        // A desk is taken when the map holds its id under a different name; without a map none is
        // taken.
        if (world.workstations)
            for (auto it = world.workstations->cbegin(); it != world.workstations->cend() && !taken; ++it)
                taken = it.value() == o.id && !Text::same(it.key(), name);
        if (taken)
            continue;
        QString room = QStringLiteral("Área comum");
        // The first zone in stored order that contains the desk names it, so order settles any
        // overlap.
        if (plan.zones)
            for (const RoomZone &z : *plan.zones)
                if (z.contains(o.x, o.y)) {
                    room = z.name;
                    break;
                }
        // A desk at x 2, y 4 outside the zones reads "Área comum · 3, 5".
        out.append({room + QStringLiteral(" · ") + QString::number(o.x + 1) + QStringLiteral(", ") + QString::number(o.y + 1),
                    o.id.toString(QUuid::WithoutBraces)});
    }
    return out;
}

QString Roster::assigned(const World &world, const QString &name)
{
    if (!world.workstations)
        return QString();
    const QUuid *id = Text::findKey(*world.workstations, name);
    return id ? id->toString(QUuid::WithoutBraces) : QString();
}

void Roster::assign(World &world, const QString &name, const QString &tag)
{
    if (!world.workstations)
        world.workstations.emplace();
    const QUuid id = QUuid::fromString(tag);
    // Old entries go first, so moving to another desk replaces the assignment, and a tag that
    // parses to a null id just ends it.
    Text::removeKeys(*world.workstations, name);
    if (!id.isNull())
        world.workstations->insert(name, id);
}
