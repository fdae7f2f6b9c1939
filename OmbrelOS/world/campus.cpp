/*
 * Keeps the active space in two places: live in the world's top-level fields, and as an entry in
 * `w.spaces`. capture() writes the fields back to the entry and activate() loads another entry
 * into them, so the entry lags behind until a capture. Older worlds are brought forward by
 * install(), which builds the list, and then by scope(), which needs that list and splits agents
 * and records per space. ProductSeed::world() builds a first world that is already split.
 */
#include "world/campus.h"
#include "records/reference.h"

#include "core/text.h"

namespace {
CampusSpace *entry(World &w, const std::optional<QUuid> &id) { return id ? w.space(*id) : nullptr; }

// The agents a space takes from a campus-wide list: copies, under new ids,
// of those that have a desk there by name.
QList<Bot> agentsWithDesk(const CampusSpace &s, const QList<Bot> &bots)
{
    QList<Bot> copies;
    for (const Bot &b : bots) {
        if (!Text::findKey(s.workstations, b.name))
            continue;
        Bot copy = b;
        // The copy gets its own id, so records that name the original agent by id do not match it.
        copy.id = newId();
        copies.append(copy);
    }
    return copies;
}

// Loads a space's agents, departments, decisions and records into the
// active-space fields; a missing list loads empty.
void loadScoped(World &w, const CampusSpace &s)
{
    w.bots = s.bots.value_or(QList<Bot>());
    w.departments = s.departments.value_or(QList<QString>());
    w.decisions = s.decisions.value_or(QList<QString>());
    w.work = s.work.value_or(WorkspaceData());
}
} // namespace

namespace Campus {

void capture(World &w)
{
    CampusSpace *s = entry(w, w.activeSpaceID);
    if (!s)
        return;
    s->name = w.spaceName;
    s->studio = w.environment();
    s->workstations = w.workstations.value_or(QMap<QString, QUuid>());
    s->conversation = w.conversation.value_or(QList<ChatLine>());
    s->coreAppearances = w.coreAppearances;
    // Until the split these lists describe the whole campus. Written here, they would make scope()
    // skip this entry and leave it holding every agent, whichever space it is.
    if (w.scopeVersion) {
        s->bots = w.bots;
        s->departments = w.departments;
        s->decisions = w.decisions;
        s->work = w.workspace();
    }
}

void activate(const QUuid &id, World &w)
{
    // The outgoing space is saved first, because the loads below overwrite the fields that hold
    // its latest changes.
    capture(w);
    const CampusSpace *s = w.space(id);
    if (!s)
        return;
    // Only top-level fields are written below, so `s` stays valid.
    w.activeSpaceID = id;
    w.spaceName = s->name;
    w.studio = s->studio;
    w.workstations = s->workstations;
    w.conversation = s->conversation;
    w.coreAppearances = s->coreAppearances;
    if (w.scopeVersion)
        loadScoped(w, *s);
}

CampusSpace starter(const QString &name, const QString &purpose, const QString &symbol, const QString &floor,
                    const QList<Furnishing> &extras)
{
    Studio plan;
    plan.width = 10;
    plan.depth = 8;
    plan.floor = floor;
    plan.wall = QStringLiteral("Branco");
    // Named because its id is needed again below, to seat "Tu" at it.
    const RoomObject desk(Furnishing::desk, 3, 2);
    plan.objects = {desk, RoomObject(Furnishing::chair, 3, 3), RoomObject(Furnishing::plant, 0, 0),
                    RoomObject(Furnishing::lamp, 5, 2)};
    // The plan is 10 wide, so the row has four positions, x = 6 to 9; a fifth extra would land at
    // x = 10.
    for (qsizetype i = 0; i < extras.size(); ++i)
        plan.objects.append(RoomObject(extras[i], 6 + i, 5));

    CampusSpace s(name, purpose, symbol, plan);
    s.workstations.insert(QStringLiteral("Tu"), desk.id);
    // Present but empty, not absent: scope() fills absent lists, so a starter space takes no
    // copies of the campus agents.
    s.bots = QList<Bot>();
    s.departments = QList<QString>();
    s.decisions = QList<QString>();
    s.work = WorkspaceData();
    s.personal = symbol == QLatin1StringView("sun.max");
    return s;
}

void install(World &w)
{
    // An empty list counts as present too, so the migration does not run on it.
    if (w.spaces)
        return;
    // No agents or records are set on this entry; scope() hands it the campus-wide ones where they
    // are still absent.
    CampusSpace first(QStringLiteral("Ombrel · Creative Agency"), QStringLiteral("Clientes, design e marketing"),
                      QStringLiteral("paintbrush.pointed"), w.environment());
    first.workstations = w.workstations.value_or(QMap<QString, QUuid>());
    first.conversation = w.conversation.value_or(QList<ChatLine>());

    using F = Furnishing;
    w.spaces = QList<CampusSpace>{
        first,
        starter(QStringLiteral("Livraria Velmor"), QStringLiteral("Livros, encomendas e eventos"),
                QStringLiteral("books.vertical"), QStringLiteral("Terracota"), {F::shelf, F::shelf, F::pedestal}),
        starter(QStringLiteral("Gráfica"), QStringLiteral("Produção, orçamentos e entregas"), QStringLiteral("printer"),
                QStringLiteral("Grafite"), {F::printer, F::table, F::cabinet}),
        starter(QStringLiteral("Academia"), QStringLiteral("Aulas, materiais e investigação"),
                QStringLiteral("graduationcap"), QStringLiteral("Azul"), {F::board, F::shelf, F::table}),
        starter(QStringLiteral("Gabinete pessoal"), QStringLiteral("Direção e futuro briefing diário"),
                QStringLiteral("sun.max"), QStringLiteral("Sálvia"), {F::sofa, F::coffee, F::shelf}),
    };
    w.activeSpaceID = first.id;
    w.spaceName = first.name;
    w.studio = first.studio;
    if (!w.officeVersion)
        w.officeVersion = 1;
}

void scope(World &w)
{
    if (w.scopeVersion || !w.spaces)
        return;
    // Brings the active entry's plan and desks up to date before agents are matched to desks
    // below.
    capture(w);
    QList<CampusSpace> spaces = *w.spaces;
    for (qsizetype i = 0; i < spaces.size(); ++i) {
        CampusSpace &s = spaces[i];
        // The first space keeps the original agents with their ids; a later one gets copies. An
        // agent with desks in the first and third spaces keeps its id in the first and has a new
        // one in the third.
        const bool first = i == 0;
        if (!s.bots)
            s.bots = first ? w.bots : agentsWithDesk(s, w.bots);
        if (!s.departments)
            s.departments = first ? w.departments : QList<QString>();
        if (!s.decisions)
            s.decisions = first ? w.decisions : QList<QString>();
        // Before the split the top-level records belonged to the whole
        // campus; the first space inherits them as it inherits the agents
        // they refer to, rather than leaving them in no space at all.
        if (!s.work)
            s.work = first ? w.workspace() : WorkspaceData();
        if (!s.personal)
            s.personal = s.symbol == QLatin1StringView("sun.max");
    }
    w.spaces = std::move(spaces);
    w.scopeVersion = 1;

    // The top-level lists held the whole campus until now, so they are reloaded to show the active
    // space alone. This has to follow the assignment of `w.spaces`, where the entry is looked up.
    if (const CampusSpace *active = entry(w, w.activeSpaceID))
        loadScoped(w, *active);
}

} // namespace Campus

namespace ProductSeed {

World world()
{
    World w;
    CampusSpace office = Campus::starter(QStringLiteral("Gabinete pessoal"), QStringLiteral("O teu centro de comando"),
                                         QStringLiteral("sun.max"), QStringLiteral("Areia"),
                                         {Furnishing::sofa, Furnishing::coffee, Furnishing::shelf});

    Bot agent(QStringLiteral("Assistente executivo"), QStringLiteral("Prioridades, briefing e preparação de trabalho"),
              QStringLiteral("Direção"), QStringLiteral("Azul"),
              QStringLiteral("Trabalhar apenas com informação autorizada. Preparar propostas verificáveis e pedir revisão."));
    Appearance look;
    look.outfit = QStringLiteral("Azul");
    agent.appearance = look;
    agent.suspended = false;
    agent.permissions = QStringLiteral("Preparar propostas locais. Sem envio ou publicação automática.");
    agent.localFunction = LocalFunction::briefing;
    office.bots = QList<Bot>{agent};
    office.departments = QList<QString>{QStringLiteral("Direção")};

    struct Desk {
        QString name;
        qint64 x, y;
    };
    const Desk desks[] = {{QStringLiteral("Arquiteto"), 1, 5},
                          {QStringLiteral("Recursos Humanos"), 4, 5},
                          {agent.name, 7, 2}};
    // With the starter's desk at (3, 2) this makes four. Each chair goes one cell further in y, so
    // the desk at (7, 2) gets its chair at (7, 3). Desks are tied to agents by name, which is why
    // the last one uses `agent.name`.
    for (const Desk &d : desks) {
        const RoomObject desk(Furnishing::desk, d.x, d.y);
        office.studio.objects.append(desk);
        office.studio.objects.append(RoomObject(Furnishing::chair, d.x, d.y + 1));
        office.workstations.insert(d.name, desk.id);
    }

    w.productVersion = 1;
    w.scopeVersion = 1;
    w.officeVersion = 1;
    // The list takes a copy of `office`, and the fields below take theirs, so the office must be
    // complete by now: a later change to it would reach neither.
    w.spaces = QList<CampusSpace>{office};
    w.activeSpaceID = office.id;
    w.spaceName = office.name;
    w.studio = office.studio;
    w.workstations = office.workstations;
    w.bots = *office.bots;
    w.departments = *office.departments;
    w.work = WorkspaceData();
    w.onboardingComplete = false;
    return w;
}

} // namespace ProductSeed

namespace Campus {


QString exportFileName() { return QStringLiteral("Teravin-campus.json"); }

QString planSummary(const Studio &plan)
{
    // A starter plan with two extras has its four basic pieces plus two, hence "6 objetos".
    return QStringLiteral("%1 × %2 · %3 objetos").arg(plan.width).arg(plan.depth).arg(plan.objects.size());
}

bool removable(const CampusSpace &space) { return !space.isPersonal(); }

bool acceptsName(const QString &typed) { return !typed.trimmed().isEmpty(); }

CampusSpace newSpace(const QString &typedName, const QString &purpose, const QString &symbol)
{
    CampusSpace space = starter(typedName.trimmed(), purpose, symbol);
    // starter() marks a space with the symbol "sun.max" as personal, and a personal space cannot
    // be removed, so the flag is overwritten here.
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
    // Copied out first, since `removeIf` invalidates `found`. Both checks come before it, so a
    // throw leaves the archive untouched.
    const CampusSpace space = *found;
    world.archivedSpaces->removeIf([&](const CampusSpace &s) { return s.id == spaceID; });
    world.spaces->append(space);
}
} // namespace Campus
