/*
 * Replaces a world's plan with a fixed office, once. `install` copies the current plan to the
 * backup, has `standardPlan` build the new one and fill the map of names to desk ids, adds the
 * marketing agent if it is missing, and then writes plan, map and version to the world. Names tie
 * these together: a station belongs to whoever bears its key.
 */
#include "office/office_layout.h"

#include "core/text.h"
#include "world/world.h"

namespace {

// The standard office: six rooms along a corridor, a door into each, a desk
// and chair for the user, the Architect, Human Resources and Marketing (their
// stations, by name, in `stations`), and the rooms' furniture.
Studio standardPlan(const Appearance &architect, QMap<QString, QUuid> &stations)
{
    Studio plan;
    plan.width = 18;
    plan.depth = 13;
    plan.floor = QStringLiteral("Areia");
    plan.wall = QStringLiteral("Branco");
    plan.architect = architect;
    plan.zones = QList<RoomZone>{
        RoomZone(QStringLiteral("Direção"), QStringLiteral("O teu gabinete"), 0, 0, 5, 5),
        RoomZone(QStringLiteral("Arquiteto"), QStringLiteral("Espaço e organização"), 6, 0, 5, 5),
        RoomZone(QStringLiteral("Recursos Humanos"), QStringLiteral("Pessoas e agentes"), 12, 0, 6, 5),
        RoomZone(QStringLiteral("Reuniões"), QStringLiteral("Propostas e decisões"), 0, 7, 5, 6),
        RoomZone(QStringLiteral("Lazer"), QStringLiteral("Pausas e convívio"), 6, 7, 5, 6),
        RoomZone(QStringLiteral("Criativo"), QStringLiteral("Design e marketing"), 12, 7, 6, 6),
    };
    // One door in each room's border on the corridor side.
    QList<Partition> doors;
    // Each door is the bottom side of its cell. Those at y = 4 close off the upper rooms, whose
    // rows are 0 to 4; those at y = 6 lie between the corridor's last row and the lower rooms,
    // which start at row 7.
    for (const qint64 y : {4, 6})
        for (const qint64 x : {2, 8, 14})
            doors.append(Partition(x, y, Partition::horizontal(), true));
    plan.partitions = doors;

    const auto add = [&plan](Furnishing kind, qint64 x, qint64 y, const QString &finish = QStringLiteral("Carvalho")) {
        plan.objects.append(RoomObject(kind, x, y, 0, finish));
    };

    struct Desk {
        const char16_t *name;
        qint64 x;
        qint64 y;
    };
    for (const Desk &d : {Desk{u"Tu", 2, 2}, Desk{u"Arquiteto", 8, 2}, Desk{u"Recursos Humanos", 14, 2},
                          Desk{u"Marketing", 14, 9}}) {
        const QString name = QString::fromUtf16(d.name);
        // Built here rather than through `add`, because the station needs the id of this very
        // desk.
        const RoomObject desk(Furnishing::desk, d.x, d.y, 0,
                              name == QStringLiteral("Arquiteto") ? QStringLiteral("Lavanda") : QStringLiteral("Carvalho"));
        plan.objects.append(desk);
        stations.insert(name, desk.id);
        // At rotation 0 `Studio::seat` is the cell one row further down, so the desk at (2, 2) has
        // its seat and chair at (2, 3). A blocking piece put there would leave the station without
        // a usable seat.
        add(Furnishing::chair, d.x, d.y + 1, QStringLiteral("Grafite"));
    }
    // This desk gets no entry in `stations`, so it is nobody's workstation.
    add(Furnishing::desk, 16, 9);
    add(Furnishing::chair, 16, 10, QStringLiteral("Azul"));
    for (const qint64 x0 : {0, 6, 12}) {
        add(Furnishing::plant, x0, 0, QStringLiteral("Terracota"));
        add(Furnishing::shelf, x0 + 3, 0);
    }
    // Shares its cell with the user's desk; a rug does not block, so only the desk decides whether
    // the cell can be walked on.
    add(Furnishing::rug, 2, 2, QStringLiteral("Azul"));
    add(Furnishing::cabinet, 0, 3);
    add(Furnishing::table, 2, 9);
    add(Furnishing::table, 2, 10);
    // `OfficeLife::meeting` hands out a room's chairs in the order of the object list, so the
    // order of these four lines settles who sits where.
    add(Furnishing::chair, 1, 9);
    add(Furnishing::chair, 3, 9);
    add(Furnishing::chair, 1, 10);
    add(Furnishing::chair, 3, 10);
    add(Furnishing::board, 4, 8);
    // The seven pieces from here to the plant each block one cell, leaving 23 of this room's 30 to
    // walk on.
    add(Furnishing::coffee, 6, 8);
    add(Furnishing::sofa, 7, 10, QStringLiteral("Lavanda"));
    add(Furnishing::armchair, 9, 10, QStringLiteral("Sálvia"));
    add(Furnishing::gameTable, 8, 9, QStringLiteral("Sálvia"));
    add(Furnishing::console, 9, 12, QStringLiteral("Azul"));
    add(Furnishing::shelf, 6, 12);
    add(Furnishing::plant, 10, 12, QStringLiteral("Terracota"));
    add(Furnishing::printer, 17, 8);
    add(Furnishing::board, 17, 11);
    add(Furnishing::plant, 12, 12);
    return plan;
}

// The creative room's agent, at work from the start.
Bot marketingAgent(const QString &name)
{
    Bot agent(name, QStringLiteral("Coordenação de marketing por cliente"), QStringLiteral("Criativo"),
              QStringLiteral("Azul"),
              QStringLiteral("Preparar no futuro briefings, atividades e planeamentos separados por cliente. "
                             "Toda a entrega exige revisão."));
    Appearance look;
    look.outfit = QStringLiteral("Azul");
    agent.appearance = look;
    // `OfficeLife::reset` makes residents only of agents that are not suspended.
    agent.suspended = false;
    agent.permissions = QStringLiteral("Preparar propostas. Sem envios ou publicação automática.");
    return agent;
}

} // namespace

void OfficeLayout::install(World &world)
{
    // Without this guard a second call would overwrite the backup with the standard plan and lose
    // the earlier one.
    if (world.officeVersion)
        return;
    const Studio current = world.environment();
    world.layoutBackup = current;

    QMap<QString, QUuid> stations;
    Studio plan = standardPlan(current.architect, stations);

    const QString marketing = QStringLiteral("Marketing");
    // An agent already bearing the name is left as it is and simply gains the desk, since stations
    // are looked up by name.
    if (std::none_of(world.bots.cbegin(), world.bots.cend(), [&](const Bot &b) { return Text::same(b.name, marketing); }))
        world.bots.append(marketingAgent(marketing));

    world.studio = std::move(plan);
    world.workstations = stations;
    world.officeVersion = 1;
    world.spaceName = QStringLiteral("Ombrel · Escritório");
    world.decisions.append(QStringLiteral("Escritório instalado: seis espaços, postos atribuídos e área criativa. "
                                          "A planta anterior foi preservada numa cópia local."));
}
