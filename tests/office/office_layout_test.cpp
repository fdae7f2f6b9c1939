/*
 * Checks that OfficeLayout::install turns a World into the standard office once, editing it in
 * place. The first call keeps the current plan in layoutBackup, sets a new plan, workstations and
 * officeVersion, and appends a decision and, where it is lacking, the Marketing agent. The tests
 * read those fields directly, query the new plan for seats and reachable cells, and compare
 * WorldCodec encodings where nothing at all may change. A stored officeVersion is what stops a
 * later call.
 */
#include "shared_fixtures.h"
#include "testing.h"

#include "office/office_layout.h"
#include "world/world.h"
#include "world/world_codec.h"

namespace {
const QString decision = QStringLiteral("Escritório instalado: seis espaços, postos atribuídos e área criativa. "
                                        "A planta anterior foi preservada numa cópia local.");

// Returns a pointer into plan.objects, valid while that list stays unchanged, or nullptr when no
// object has the id.
const RoomObject *object(const Studio &plan, const QUuid &id)
{
    for (const RoomObject &o : plan.objects)
        if (o.id == id)
            return &o;
    return nullptr;
}
} // namespace

TEST(OfficeLayout, InstallsTheStandardOfficeOnce)
{
    World w;
    w.furniture = QStringLiteral("Nogueira");
    w.decisions = {QStringLiteral("Antes")};
    // A 9 x 9 plan differs from the 7-wide initial plan and from the 18 x 13 standard one, so a
    // backup equal to it must come from the stored plan.
    w.studio = Studio(9, 9);
    w.studio->architect.outfit = QStringLiteral("Terracota");
    w.studio->objects = {RoomObject(Furnishing::lamp, 1, 1)};
    w.workstations = QMap<QString, QUuid>{{QStringLiteral("Outro"), newId()}};
    // Copied before the call because install replaces the studio. It is the expected backup and
    // also the source of the architect, whose outfit has to survive the change of plan.
    const Studio before = *w.studio;

    OfficeLayout::install(w);
    ASSERT_TRUE(w.studio);
    const Studio &plan = *w.studio;
    EXPECT_EQ(w.layoutBackup, before);
    EXPECT_EQ(w.officeVersion, 1);
    EXPECT_EQ(w.spaceName, QStringLiteral("Ombrel · Escritório"));
    EXPECT_EQ(w.decisions, (QList<QString>{QStringLiteral("Antes"), decision}));
    EXPECT_EQ(plan.width, 18);
    EXPECT_EQ(plan.depth, 13);
    EXPECT_EQ(plan.floor, QStringLiteral("Areia"));
    EXPECT_EQ(plan.wall, QStringLiteral("Branco"));
    EXPECT_EQ(plan.pattern, QStringLiteral("Quadrados"));
    EXPECT_EQ(plan.architect, before.architect);

    // The objects are checked by position from here on, so adding a piece anywhere but at the end
    // shifts the indexes below, such as 16 for the rug and 34 for the last plant.
    ASSERT_EQ(plan.objects.size(), 35);
    EXPECT_EQ(pluck(plan.objects, [](const RoomObject &o) { return Furnishings::rawValue(o.kind); }).mid(0, 4),
              (QList<QString>{"Secretária", "Cadeira", "Secretária", "Cadeira"}));
    EXPECT_EQ(pluck(plan.objects, &RoomObject::finish).mid(0, 10),
              (QList<QString>{"Carvalho", "Grafite", "Lavanda", "Grafite", "Carvalho", "Grafite", "Carvalho", "Grafite",
                              "Carvalho", "Azul"}));
    EXPECT_EQ(plan.objects[16].kind, Furnishing::rug);
    EXPECT_EQ(GridCell(plan.objects[16].x, plan.objects[16].y), GridCell(2, 2));
    EXPECT_EQ(plan.objects[34].kind, Furnishing::plant);
    EXPECT_EQ(plan.objects[34].finish, QStringLiteral("Carvalho"));
    EXPECT_TRUE(std::all_of(plan.objects.cbegin(), plan.objects.cend(), [](const RoomObject &o) { return o.rotation == 0; }));
    EXPECT_EQ(pluck(plan.zones, &RoomZone::name),
              (QList<QString>{"Direção", "Arquiteto", "Recursos Humanos", "Reuniões", "Lazer", "Criativo"}));
    using Door = std::tuple<qint64, qint64, QString, bool>;
    // Each door lies on the far edge of its cell: those with y = 4 open between rows 4 and 5,
    // those with y = 6 between rows 6 and 7. Rows 5 and 6 are thus the passage that links the
    // rooms on both sides.
    const QList<Door> doors{{2, 4, "Horizontal", true}, {8, 4, "Horizontal", true}, {14, 4, "Horizontal", true},
                            {2, 6, "Horizontal", true}, {8, 6, "Horizontal", true}, {14, 6, "Horizontal", true}};
    EXPECT_EQ(pluck(plan.partitions, [](const Partition &p) { return Door(p.x, p.y, p.axis, p.door); }), doors);
    // One column fewer is refused, so 18 is the smallest width that holds this plan at depth 13.
    EXPECT_TRUE(plan.fits(18, 13));
    EXPECT_FALSE(plan.fits(17, 13));

    // Four desks, each with a chair on its walkable seat, every seat
    // reachable from the user's, and so is the break room.
    ASSERT_TRUE(w.workstations);
    // QMap keeps its keys sorted, so this is alphabetical order and says nothing about the order
    // of the desks. The earlier entry "Outro" must be gone.
    EXPECT_EQ(w.workstations->keys(), (QList<QString>{"Arquiteto", "Marketing", "Recursos Humanos", "Tu"}));
    const GridCell user = plan.seat(*object(plan, w.workstations->value(QStringLiteral("Tu"))));
    const QSet<GridCell> reach = plan.reachableFrom(user);
    for (auto it = w.workstations->cbegin(); it != w.workstations->cend(); ++it) {
        const RoomObject *desk = object(plan, it.value());
        ASSERT_TRUE(desk && desk->kind == Furnishing::desk) << it.key().toStdString();
        // With rotation 0 the seat is one step along y from the desk: the desk at (8, 2) has its
        // seat at (8, 3). The chair stands on that same cell, so a chair must not make a cell
        // unwalkable.
        const GridCell seat = plan.seat(*desk);
        EXPECT_TRUE(plan.walkable(seat));
        EXPECT_TRUE(std::any_of(plan.objects.cbegin(), plan.objects.cend(), [&](const RoomObject &o) {
            return o.kind == Furnishing::chair && GridCell(o.x, o.y) == seat;
        })) << it.key().toStdString();
        // The user's own seat is accepted separately, so the check does not depend on whether
        // reachableFrom includes its starting cell.
        EXPECT_TRUE(seat == user || reach.contains(seat)) << it.key().toStdString();
    }
    EXPECT_TRUE(reach.contains(GridCell(8, 11)));

    ASSERT_EQ(w.bots.size(), 1);
    const Bot &agent = w.bots.first();
    EXPECT_EQ(agent.name, QStringLiteral("Marketing"));
    EXPECT_EQ(agent.department, QStringLiteral("Criativo"));
    EXPECT_EQ(agent.color, QStringLiteral("Azul"));
    EXPECT_EQ(agent.appearance, Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"), QStringLiteral("Azul")));
    EXPECT_EQ(agent.suspended, false);
    EXPECT_EQ(agent.permissions, QStringLiteral("Preparar propostas. Sem envios ou publicação automática."));
    EXPECT_FALSE(agent.localFunction || agent.noticeDays || agent.allowLocalCreation);

    // Once only: a second call changes nothing.
    const QByteArray once = WorldCodec::encode(w);
    OfficeLayout::install(w);
    EXPECT_EQ(WorldCodec::encode(w), once);
}

TEST(OfficeLayout, AWorldWithAnOfficeVersionIsLeftAlone)
{
    World w;
    // Zero is enough to stop install: what counts is that a version is stored, not its value.
    w.officeVersion = 0;
    const QByteArray before = WorldCodec::encode(w);
    OfficeLayout::install(w);
    EXPECT_EQ(WorldCodec::encode(w), before);
}

TEST(OfficeLayout, WithoutAStoredPlanTheBackupIsTheInitialPlan)
{
    World w;
    w.furniture = QStringLiteral("Nogueira");
    OfficeLayout::install(w);
    ASSERT_TRUE(w.layoutBackup);
    EXPECT_EQ(w.layoutBackup->width, 7);
    // The world's furniture finish reaches just the first object of the initial plan; the other
    // four stay "Carvalho".
    EXPECT_EQ(pluck(w.layoutBackup->objects, &RoomObject::finish),
              (QList<QString>{"Nogueira", "Carvalho", "Carvalho", "Carvalho", "Carvalho"}));
}

TEST(OfficeLayout, AnExistingMarketingAgentIsKeptAsItIs)
{
    World w;
    Bot own = fixture::agent(QStringLiteral("Marketing"), true);
    w.bots = {own};
    OfficeLayout::install(w);
    ASSERT_EQ(w.bots.size(), 1);
    const Bot &kept = w.bots.first();
    // The local copy was never handed to install, so it still holds the values from before the
    // call, and a difference in one of these fields means the agent was rewritten.
    EXPECT_EQ(std::tie(kept.id, kept.role, kept.color, kept.suspended, kept.appearance, kept.permissions),
              std::tie(own.id, own.role, own.color, own.suspended, own.appearance, own.permissions));

    // The name is matched with its case: "marketing" does not count as the standard agent, which
    // is therefore appended after it.
    World lower;
    lower.bots = {fixture::agent(QStringLiteral("marketing"))};
    OfficeLayout::install(lower);
    EXPECT_EQ(pluck(lower.bots, &Bot::name), (QList<QString>{"marketing", "Marketing"}));
}
