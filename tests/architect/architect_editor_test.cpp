#include "testing.h"
#include "store_fixtures.h"

#include "architect/services/architect_editor.h"
#include "world/store.h"
#include "writes.h"

#include <QTemporaryDir>
#include <memory>

namespace {

struct Editor : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    RoomObject desk{Furnishing::desk, 2, 2, 0, QStringLiteral("Nogueira")};
    RoomObject rug{Furnishing::rug, 2, 2, 0, QStringLiteral("Azul")};
    RoomObject lone{Furnishing::rug, 4, 4};
    RoomObject chair{Furnishing::chair, 5, 1};

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        Studio plan(10, 8);
        plan.objects = {rug, desk, lone, chair};
        ASSERT_TRUE(committed(*store, [&](World &w) {
            w.studio = plan;
            w.spaceName = QStringLiteral("Sala de reuniões");
        }));
    }

    std::optional<RoomObject> at(const ArchitectEditor &e, const QUuid &id)
    {
        for (const RoomObject &o : e.draft.objects)
            if (o.id == id)
                return o;
        return std::nullopt;
    }
};

} // namespace

TEST_F(Editor, EditsThatChangeNothingKeepTheStacksAndUndoRedoWalkThem)
{
    ArchitectEditor e(*store);
    const Studio opened = e.draft;
    EXPECT_EQ(e.roomName, QStringLiteral("Sala de reuniões"));
    e.change([](Studio &s) { s.floor = QStringLiteral("Azul"); });
    e.undo();
    ASSERT_EQ(e.future.size(), 1);
    e.setText(&Studio::floor, e.draft.floor); // same floor: no step
    EXPECT_TRUE(e.history.isEmpty());
    EXPECT_EQ(e.future.size(), 1);
    e.redo();
    EXPECT_EQ(e.draft.floor, QStringLiteral("Azul"));

    for (int i = 0; i < 10; ++i)
        e.change([i](Studio &s) { s.wall = QString::number(i); });
    EXPECT_TRUE(e.future.isEmpty()) << "an edit after undo empties the redo stack";
    const Studio last = e.draft;
    for (int i = 0; i < 11; ++i)
        e.undo();
    EXPECT_EQ(e.draft, opened);
    for (int i = 0; i < 11; ++i)
        e.redo();
    EXPECT_EQ(e.draft, last);

    // A step clears selection and moving and keeps the tools; an empty
    // stack changes nothing at all.
    e.selection = desk.id;
    e.moving = true;
    e.placing = Furnishing::lamp;
    e.note = QStringLiteral("n");
    e.tab = ArchitectEditor::architectTab();
    e.redo();
    EXPECT_TRUE(e.moving);
    EXPECT_EQ(e.selection, desk.id);
    e.undo();
    EXPECT_FALSE(e.moving);
    EXPECT_FALSE(e.chosen());
    EXPECT_EQ(e.placing, Furnishing::lamp);
    EXPECT_EQ(e.note, QStringLiteral("n"));
    EXPECT_EQ(e.tab, ArchitectEditor::architectTab());
}

TEST_F(Editor, WallToolsLeaveOnePieceForTheEdgeAndRuleOverFurniture)
{
    ArchitectEditor e(*store);
    ASSERT_FALSE(e.draft.partitions);
    const QString done = QStringLiteral("Divisória atualizada na pré-visualização. Aprova para guardar.");
    e.placing = Furnishing::chair; // the wall tool still wins

    struct Step {
        const char *tool;
        QString axis;
        qint64 x, y;
        int pieces;   // pieces afterwards
        bool door;    // of the last piece
        bool stepped; // one undo step
    };
    const QString h = Partition::horizontal(), v = Partition::vertical();
    const Step steps[] = {
        {"Apagar parede", v, 1, 1, 0, false, true}, // nothing to erase, but an absent list becomes empty
        {"Porta", h, 2, 3, 1, true, true},
        {"Parede", h, 2, 3, 1, false, true}, // the door becomes a wall
        {"Parede", h, 2, 3, 1, false, true}, // replaced by an equal piece, new id
        {"Porta", v, 2, 3, 2, true, true},   // the other side is another edge
        {"Apagar parede", h, 2, 3, 1, true, true},
    };
    for (const Step &s : steps) {
        const qsizetype before = e.history.size();
        e.buildTool = QString::fromUtf8(s.tool);
        e.wallAxis = s.axis;
        e.planClick(s.x, s.y);
        ASSERT_TRUE(e.draft.partitions) << s.tool;
        EXPECT_EQ(e.draft.partitions->size(), s.pieces) << s.tool;
        if (s.pieces) {
            const Partition &p = e.draft.partitions->last();
            EXPECT_EQ(p.door, s.door) << s.tool;
            EXPECT_EQ(std::tuple(p.x, p.y), std::tuple(s.x, s.y));
        }
        EXPECT_EQ(e.history.size() - before, s.stepped ? 1 : 0) << s.tool;
        EXPECT_EQ(e.note, done);
    }
    EXPECT_EQ(e.draft.objects.size(), 4) << "no chair was placed";
    EXPECT_EQ(e.draft.partitions->last().axis, v);
}

TEST_F(Editor, SelectingFollowsTheRugRule)
{
    ArchitectEditor e(*store);
    e.planClick(2, 2);
    EXPECT_EQ(e.selection, desk.id) << "the desk over the rug";
    EXPECT_EQ(e.tab, ArchitectEditor::objectsTab());
    EXPECT_EQ(e.note, QStringLiteral("Objeto selecionado. Podes mover, rodar, duplicar ou retirar."));
    e.planClick(4, 4);
    EXPECT_EQ(e.selection, lone.id);
    e.planClick(3, 0);
    EXPECT_FALSE(e.selection);
    EXPECT_EQ(e.note, QStringLiteral("Célula 4, 1 livre."));

    // With a chair armed: a desk's drawing selects and disarms, a rug's
    // drawing puts the chair on the rug's cell.
    e.arm(Furnishing::chair);
    e.select(lone.id);
    EXPECT_EQ(e.draft.objects.size(), 5);
    EXPECT_EQ(e.draft.objects.last().kind, Furnishing::chair);
    EXPECT_EQ(std::tuple(e.draft.objects.last().x, e.draft.objects.last().y), std::tuple(4, 4));
    EXPECT_EQ(e.placing, Furnishing::chair);
    e.select(desk.id);
    EXPECT_EQ(e.selection, desk.id);
    EXPECT_FALSE(e.placing);
}

TEST_F(Editor, PlacingAndMovingRespectOccupiedCells)
{
    ArchitectEditor e(*store);
    const QString taken = QStringLiteral("Esta célula está ocupada. Escolhe outra.");
    struct Case {
        Furnishing kind;
        qint64 x, y;
        bool placed;
    };
    for (const Case c : {Case{Furnishing::rug, 2, 2, false},   // a second rug
                         Case{Furnishing::lamp, 2, 2, false},  // a second piece
                         Case{Furnishing::desk, 4, 4, true},   // over a lone rug
                         Case{Furnishing::lamp, 10, 0, false}, // outside the plan
                         Case{Furnishing::lamp, 0, 0, true}}) {
        e.arm(c.kind);
        const qsizetype before = e.draft.objects.size();
        e.planClick(c.x, c.y);
        EXPECT_EQ(e.draft.objects.size() - before, c.placed ? 1 : 0) << c.x << "," << c.y;
        EXPECT_EQ(e.placing, c.kind) << "the tool stays armed";
        if (c.placed) {
            EXPECT_EQ(e.selection, e.draft.objects.last().id);
            EXPECT_TRUE(e.note.startsWith(Furnishings::rawValue(c.kind) + QStringLiteral(" colocado.")));
        } else {
            EXPECT_EQ(e.note, taken);
        }
    }
    e.finish = QStringLiteral("Lima");
    e.planClick(1, 0);
    EXPECT_EQ(e.draft.objects.last().finish, QStringLiteral("Lima"));

    // Moving: refused onto another piece, onto its own cell without a step,
    // a rug may go under a piece.
    e.endTool();
    e.select(chair.id);
    e.startMove();
    EXPECT_EQ(e.statusSymbol(), QStringLiteral("move.3d"));
    e.planClick(0, 0);
    EXPECT_EQ(e.note, taken);
    EXPECT_TRUE(e.moving);
    const qsizetype steps = e.history.size();
    e.planClick(5, 1);
    EXPECT_EQ(e.note, QStringLiteral("Objeto movido."));
    EXPECT_EQ(e.history.size(), steps);
    EXPECT_FALSE(e.moving);
    EXPECT_EQ(e.selection, chair.id);
    e.select(lone.id);
    e.startMove();
    e.planClick(5, 1);
    EXPECT_EQ(e.note, QStringLiteral("Objeto movido."));
    EXPECT_EQ(std::tuple(at(e, lone.id)->x, at(e, lone.id)->y), std::tuple(5, 1));
}

TEST_F(Editor, AMoveWithoutAPieceNeverReportsAMove)
{
    ArchitectEditor e(*store);
    e.startMove();
    EXPECT_FALSE(e.moving) << "nothing chosen: no move";
    e.select(chair.id);
    e.startMove();
    e.remove();
    EXPECT_FALSE(e.moving) << "removing ends the move";
    EXPECT_FALSE(at(e, chair.id));
    // A move left armed while its piece is gone is ended, not reported.
    e.moving = true;
    e.selection = chair.id;
    e.planClick(6, 6);
    EXPECT_FALSE(e.moving);
    EXPECT_NE(e.note, QStringLiteral("Objeto movido."));
}

TEST_F(Editor, SizesThatLeaveSomethingOutsideAreRefused)
{
    ArchitectEditor e(*store);
    const QString refused = QStringLiteral("Há objetos, divisões ou paredes fora da nova área. Ajusta-os primeiro.");
    e.change([](Studio &s) {
        s.zones = QList<RoomZone>{RoomZone(QStringLiteral("A"), QString(), 2, 0, 6, 3)};
        s.partitions = QList<Partition>{Partition(0, 6, Partition::horizontal(), false)};
        s.objects.append(RoomObject(Furnishing::plant, 8, 0));
    });
    struct Case {
        bool width;
        qint64 value;
        bool accepted;
    };
    for (const Case c : {Case{true, 8, false},  // the plant at x 8
                         Case{false, 6, false}, // the wall at y 6
                         Case{false, 7, true}, Case{true, 12, true}}) {
        const Studio before = e.draft;
        e.note.clear();
        e.setDimension(c.width, c.value);
        EXPECT_EQ(e.note.isEmpty(), c.accepted) << c.value;
        EXPECT_EQ((c.width ? e.draft.width : e.draft.depth) == c.value, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(e.draft, before);
        }
        EXPECT_EQ(e.note, c.accepted ? QString() : refused);
    }
    e.change([](Studio &s) { s.objects.last().x = 7; });
    e.setDimension(true, 8);
    EXPECT_EQ(e.draft.width, 8) << "the room at x 2 + 6 still fits";
    EXPECT_TRUE(e.canUnify());
    e.unify();
    EXPECT_EQ(e.draft.zones, QList<RoomZone>());
    EXPECT_EQ(e.draft.partitions, QList<Partition>());
    EXPECT_FALSE(e.canUnify());
}

TEST_F(Editor, FurnitureControls)
{
    ArchitectEditor e(*store);
    EXPECT_EQ(e.catalogue().size(), 19);
    struct Search {
        const char *text;
        QList<Furnishing> kinds;
    };
    for (const Search &s : {Search{"MESA", {Furnishing::gameTable, Furnishing::table}}, Search{"cafe", {}},
                            Search{" ", {Furnishing::gameTable, Furnishing::coffee}}}) {
        e.search = QString::fromUtf8(s.text);
        EXPECT_EQ(e.catalogue(), s.kinds) << s.text;
    }

    e.select(desk.id);
    e.arm(Furnishing::coffee);
    EXPECT_FALSE(e.chosen());
    EXPECT_EQ(e.note, QStringLiteral("Colocar máquina de café: clica numa célula livre."));

    e.select(desk.id);
    e.duplicate();
    EXPECT_EQ(e.placing, Furnishing::desk);
    EXPECT_EQ(e.finish, QStringLiteral("Nogueira"));
    EXPECT_EQ(e.selection, desk.id);

    const qsizetype steps = e.history.size();
    for (const char *deg : {"90", "180", "270", "0"}) {
        e.rotate();
        EXPECT_EQ(ArchitectEditor::orientation(*e.chosen()), QStringLiteral("Orientação: %1°").arg(deg));
    }
    EXPECT_EQ(e.history.size() - steps, 4);
    e.setChosenFinish(QStringLiteral("Nogueira"));
    EXPECT_EQ(e.history.size() - steps, 4);
    EXPECT_EQ(ArchitectEditor::title(RoomObject(Furnishing::table, 4, 2)), QStringLiteral("Mesa · 5, 3"));

    RoomObject odd(Furnishing::lamp, std::numeric_limits<qint64>::max(), 0, -3);
    EXPECT_EQ(ArchitectEditor::title(odd), QStringLiteral("Candeeiro · 9223372036854775808, 1"));
    EXPECT_EQ(ArchitectEditor::orientation(odd), QStringLiteral("Orientação: -270°"));

    e.startMove();
    e.endTool();
    EXPECT_EQ(e.selection, desk.id);
    EXPECT_EQ(e.note, QStringLiteral("Seleciona um objeto para o editar."));
    e.remove();
    EXPECT_FALSE(at(e, desk.id));
    EXPECT_TRUE(at(e, rug.id));
}

TEST_F(Editor, AppearanceEditsAreUndoSteps)
{
    ArchitectEditor e(*store);
    const Appearance before = e.draft.architect;
    e.setLook(&Appearance::skin, before.skin);
    EXPECT_TRUE(e.history.isEmpty());
    e.setLook(&Appearance::hairstyle, QStringLiteral("Sem cabelo"));
    e.setLook(&Appearance::hair, QStringLiteral("Branco"));
    e.undo();
    EXPECT_EQ(e.draft.architect.hair, before.hair);
    EXPECT_EQ(e.draft.architect.hairstyle, QStringLiteral("Sem cabelo"));
    e.undo();
    EXPECT_EQ(e.draft.architect, before);
    e.setGlasses(false);
    e.setGlasses(true);
    EXPECT_EQ(e.history.size(), 2);
    EXPECT_EQ(e.draft.architect, before);
}

TEST_F(Editor, AdviceFollowsThePlanAndTheTeam)
{
    ASSERT_TRUE(committed(*store, [](World &w) {
        w.studio = Studio(7, 7);
        w.bots = {Bot(QStringLiteral("A"), {}, {}, {}, {}), Bot(QStringLiteral("B"), {}, {}, {}, {}),
                  Bot(QStringLiteral("C"), {}, {}, {}, {}), Bot(QStringLiteral("S"), {}, {}, {}, {})};
        w.bots[0].suspended = false;
        w.bots[3].suspended = true;
    }));
    ArchitectEditor e(*store);
    auto texts = [&] { return pluck(e.advice(), &ArchitectAdvice::text); };
    EXPECT_EQ(texts(), (QList<QString>{
                           QStringLiteral("Há 6 pessoas e 0 secretárias. Acrescenta postos para a equipa."),
                           QStringLiteral("Uma planta pode tornar a sala mais acolhedora."),
                           QStringLiteral("Falta um lugar para pausas."),
                           QStringLiteral("Sugestão de cor: experimenta chão em Sálvia e compara na pré-visualização."),
                       }));
    e.change([](Studio &s) {
        for (int i = 0; i < 6; ++i)
            s.objects.append(RoomObject(Furnishing::desk, i, 0));
        for (int i = 0; i < 9; ++i)
            s.objects.append(RoomObject(Furnishing::chair, i % 7, 1 + i / 7));
        s.objects.append(RoomObject(Furnishing::sofa, 0, 5));
    });
    EXPECT_EQ(e.advice().size(), 2) << "16 objects on 49 cells is not crowded";
    e.change([](Studio &s) { s.objects.append(RoomObject(Furnishing::plant, 6, 6)); });
    EXPECT_EQ(e.advice().first().text.left(20), QStringLiteral("A planta está ocupad"));
    e.change([](Studio &s) { s.objects.removeAt(0); });
    EXPECT_EQ(e.advice().first().button, QStringLiteral("Escolher secretária"));

    const Studio plan = e.draft;
    const qsizetype steps = e.history.size();
    e.follow(ArchitectAdvice::Action::plant);
    EXPECT_EQ(std::tuple(e.tab, e.placing, e.note),
              std::tuple(ArchitectEditor::objectsTab(), std::optional(Furnishing::plant),
                         QStringLiteral("Escolhe uma célula livre para a planta.")));
    EXPECT_EQ(e.draft, plan);
    e.follow(ArchitectAdvice::Action::floor);
    EXPECT_EQ(e.draft.floor, QStringLiteral("Sálvia"));
    EXPECT_EQ(e.advice().last().button, QStringLiteral("Experimentar chão Areia"));
    e.undo();
    EXPECT_EQ(e.history.size(), steps);
    e.setText(&Studio::floor, QStringLiteral("areia"));
    EXPECT_EQ(e.advice().last().button, QStringLiteral("Experimentar chão Areia"));
}

TEST_F(Editor, ApprovalWritesTheTrimmedNameThePlanAndOneDecisionLine)
{
    ArchitectEditor e(*store);
    e.roomName = QStringLiteral("  Sala de reuniões \n");
    e.change([](Studio &s) {
        s = Studio(7, 7);
        s.wall = QStringLiteral("Sálvia");
    });
    EXPECT_EQ(e.summary(), QStringLiteral("7 × 7 células · 0 objetos"));
    EXPECT_EQ(e.approvalSummary(), QStringLiteral("  Sala de reuniões \n\nDimensões: 7 × 7\nChão: Areia, quadrados\n"
                                                  "Paredes: Sálvia\nObjetos: 0\nAparência do Arquiteto incluída."));
    const qsizetype lines = store->world().decisions.size();
    e.showApproval = true;
    ASSERT_TRUE(stored(*store, e.save()));
    EXPECT_FALSE(e.showApproval);
    const World &w = store->world();
    EXPECT_EQ(w.spaceName, QStringLiteral("Sala de reuniões"));
    EXPECT_EQ(w.studio, e.draft);
    ASSERT_EQ(w.decisions.size(), lines + 1);
    EXPECT_EQ(w.decisions.last(),
              QStringLiteral("Arquiteto · espaço aprovado: Sala de reuniões, 7 × 7, 0 objetos, chão Areia, paredes Sálvia."));
    EXPECT_EQ(w.space(*w.activeSpaceID)->name, QStringLiteral("Sala de reuniões"));

    e.roomName = QStringLiteral(" \t");
    EXPECT_FALSE(e.canReview());
}

TEST_F(Editor, ASpaceWithoutAPlanApprovesTheInitialOne)
{
    ASSERT_TRUE(committed(*store, [](World &w) { w.studio.reset(); }));
    ArchitectEditor e(*store);
    EXPECT_EQ(e.draft.objects.size(), store->world().environment().objects.size());
    ASSERT_TRUE(stored(*store, e.save()));
    ASSERT_TRUE(store->world().studio);
    EXPECT_EQ(*store->world().studio, e.draft);
}

TEST_F(Editor, AFailedApprovalKeepsEverything)
{
    Store broken(Store::Options{blockedFolder(dir.path()), &clock});
    ArchitectEditor e(broken);
    e.setText(&Studio::floor, QStringLiteral("Azul"));
    e.undo();
    e.setText(&Studio::wall, QStringLiteral("Azul"));
    const Studio draft = e.draft;
    const World world = broken.world();
    e.showApproval = true;
    EXPECT_FALSE(e.save());
    EXPECT_FALSE(e.showApproval);
    EXPECT_EQ(e.draft, draft);
    EXPECT_EQ(e.history.size(), 1);
    EXPECT_TRUE(broken.error());
    EXPECT_EQ(broken.world().decisions, world.decisions);
}
