/*
 * Holds the rules for drafting, naming and storing agents and for saving the looks of the core
 * characters. The functions keep no changing state of their own: they work on the values or the
 * World passed in. A draft goes through toStore, then nameRefusal, then saveAgent, which does not
 * check the name itself. Desks are keyed by agent name, not by ID, so names must stay unique and a
 * rename has to move the desk entry.
 */
#include "agents/team_editor.h"

#include "agents/local_execution.h"
#include "core/error.h"
#include "core/text.h"
#include "office/grid.h"
#include "office/workstations.h"

namespace {
// Whole names equal but for letter case (accents and inner spaces count).
bool sameIgnoringCase(const QString &a, const QString &b)
{
    return Text::canonical(a).toCaseFolded() == Text::canonical(b).toCaseFolded();
}
} // namespace

const QList<TeamEditor::CoreCharacter> &TeamEditor::coreCharacters()
{
    // Built on first use and kept until the program ends, so the returned reference stays valid.
    static const QList<CoreCharacter> list = {
        {QStringLiteral("Tu"), QStringLiteral("person.crop.circle")},
        {QStringLiteral("Arquiteto"), QStringLiteral("hammer")},
        {QStringLiteral("Recursos Humanos"), QStringLiteral("person.2")},
    };
    return list;
}

bool TeamEditor::isReserved(const QString &trimmedName)
{
    for (const CoreCharacter &c : coreCharacters())
        if (sameIgnoringCase(c.name, trimmedName))
            return true;
    return false;
}

QString TeamEditor::defaultPermission() { return QStringLiteral("Preparar propostas; alterações exigem aprovação."); }

Bot TeamEditor::blankDraft(bool chosenFunction)
{
    Bot draft(QString(), QString(), QStringLiteral("Design"), QStringLiteral("Lima"), QString());
    if (chosenFunction)
        draft.localFunction = LocalFunction::none;
    return draft;
}

Appearance TeamEditor::agentLook(const Bot &agent)
{
    if (agent.appearance)
        return *agent.appearance;
    // The agent's colour becomes the outfit, and toStore copies the outfit back to the colour, so
    // an agent without a look of its own keeps its colour through an edit.
    return Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"), agent.color, QStringLiteral("Curto"), true);
}

bool TeamEditor::admits(const QString &name, const QString &query)
{
    return query.isEmpty() || Text::containsFolded(name, query);
}

std::optional<std::pair<QString, QString>> TeamEditor::roleAndDepartment(LocalFunction function)
{
    // There is no default case, so a compiler can warn when a function is added without its texts.
    // The return after the switch covers a value outside the enumeration.
    switch (function) {
    case LocalFunction::none:
        return std::nullopt;
    case LocalFunction::briefing:
        return std::pair{QStringLiteral("Assistente executivo · resumo"), QStringLiteral("Direção")};
    case LocalFunction::deadlines:
        return std::pair{QStringLiteral("Controlo de prazos e bloqueios"), QStringLiteral("Projetos")};
    case LocalFunction::monthlyPlanning:
        return std::pair{QStringLiteral("Planeamentos mensais de clientes"), QStringLiteral("Clientes")};
    case LocalFunction::financial:
        return std::pair{QStringLiteral("Assistente financeiro"), QStringLiteral("Financeiro")};
    }
    return std::nullopt;
}

Bot TeamEditor::toStore(const Bot &draft, const Appearance &look, const QString &permission)
{
    Bot agent = draft;
    agent.name = draft.name.trimmed();
    // The colour follows the outfit, so the two cannot disagree in a stored agent.
    agent.color = look.outfit;
    agent.appearance = look;
    agent.permissions = permission;
    return agent;
}

std::optional<QString> TeamEditor::nameRefusal(const World &world, const Bot &agent)
{
    if (isReserved(agent.name))
        return QStringLiteral("Este nome está reservado a uma personagem principal.");
    // The agent's own entry is skipped by ID, so it can be saved again under its name, or with
    // only the letter case changed.
    for (const Bot &other : world.bots)
        if (other.id != agent.id && sameIgnoringCase(other.name, agent.name))
            return QStringLiteral("Já existe um agente com este nome.");
    return std::nullopt;
}

// The order matters: the rename moves the desk entry before the search for a desk. Otherwise a
// renamed agent would seem to have none and could take a second one, leaving the first under the
// old name.
void TeamEditor::saveAgent(World &world, const Bot &agent, bool existed, bool createStation, Instant at)
{
    // The agent list; a rename carries the desk over to the new name.
    qsizetype at_ = -1;
    for (qsizetype i = 0; i < world.bots.size(); ++i)
        if (world.bots[i].id == agent.id) {
            at_ = i;
            break;
        }
    if (at_ < 0) {
        world.bots.append(agent);
    } else {
        const QString old = world.bots[at_].name;
        if (old != agent.name && world.workstations) {
            auto it = world.workstations->find(old);
            if (it != world.workstations->end()) {
                // Copied out first, because erasing invalidates the iterator. Renaming Ana to Rita
                // removes Ana's entry and puts the same desk ID under Rita.
                const QUuid desk = it.value();
                world.workstations->erase(it);
                world.workstations->insert(agent.name, desk);
            }
        }
        world.bots[at_] = agent;
    }

    if (!world.departments.contains(agent.department))
        world.departments.append(agent.department);
    world.decisions.append(QStringLiteral("RH · perfil guardado: ") + agent.name + QStringLiteral(", ") + agent.role
                           + QStringLiteral("."));

    // A desk for an agent that has none: a free one whose seat can be stood
    // on, else (for a new agent that asked for one) a new desk and chair.
    if (!world.workstations || !world.workstations->contains(agent.name)) {
        const Studio plan = world.environment();
        QList<QUuid> taken;
        if (world.workstations)
            taken = world.workstations->values();
        const RoomObject *free = nullptr;
        for (const RoomObject &o : plan.objects)
            if (o.kind == Furnishing::desk && !taken.contains(o.id) && plan.walkable(plan.seat(o))) {
                // Points into plan, which is constant and outlives the use of the ID below.
                free = &o;
                break;
            }
        if (free) {
            if (!world.workstations)
                world.workstations = QMap<QString, QUuid>{};
            world.workstations->insert(agent.name, free->id);
        } else if (!existed && createStation) {
            Workstations::addWorkstation(world, agent.name);
        }
    }

    // The function runs on a copy that is put back only after it returns, so an exception leaves
    // world.work as it was.
    WorkspaceData records = world.workspace();
    LocalWork::executeLocal(records, agent, at, true);
    world.work = records;
}

void TeamEditor::saveCore(World &world, const QString &name, const Appearance &look)
{
    if (name == QLatin1String("Arquiteto")) {
        // The architect's look is part of the studio plan, so the plan is copied, changed and
        // stored whole; the other looks go into a map by name.
        Studio plan = world.environment();
        plan.architect = look;
        world.studio = plan;
        return;
    }
    if (!world.coreAppearances)
        world.coreAppearances = QMap<QString, Appearance>{};
    // Replaces an earlier look stored under the same name.
    world.coreAppearances->insert(name, look);
}
