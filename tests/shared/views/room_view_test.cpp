/*
 * Checks the drawn room and its two single-drawing widgets, the figure and the furniture sprite,
 * through what they report, emit and paint. Clicks are aimed by the view's projection or by a
 * target's frame and must come back as signals for cells, pieces or characters. The same targets
 * are read again through the accessibility interface. Animation hangs on a clock that several
 * drawings can share and that runs while one of them moves. Picture tests grab the widget and
 * compare pixels, setting the clock's time source by hand where a plant would sway.
 */
#include "testing.h"
#include "drive.h"

#include "shared/views/animation_clock.h"
#include "shared/views/avatar_view.h"
#include "shared/views/furniture_sprite.h"
#include "shared/views/room_view.h"
#include "platform/memory_preferences.h"
#include "world/world.h"

#include <QAccessible>


namespace {

// Sends press and release straight to the widget at one point, so the room need not be shown. The
// release carries NoButton as its state because Qt reports the buttons still held after the event.
void clickAt(QWidget *w, QPointF at)
{
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    drive::settle();
}

// A seven by seven room with a desk and a rug, the start of most tests here. The pieces are kept
// as members so that a test can compare the ids it receives with theirs.
struct Room {
    World world;
    RoomObject desk{Furnishing::desk, 2, 2};
    RoomObject rug{Furnishing::rug, 4, 4};
    RoomObject plant{Furnishing::plant, 0, 5};
    RoomView view;

    // The plant sways and so keeps the clock running. It is left out by default, which gives a
    // room where nothing moves.
    explicit Room(bool withPlant = false)
    {
        Studio plan(7, 7);
        plan.objects = {desk, rug};
        if (withPlant)
            plan.objects.append(plant);
        world.studio = plan;
        // The second agent bears the name of a main character on purpose: two figures then answer
        // to Arquiteto.
        world.bots = {Bot(QStringLiteral("Rita"), {}, {}, QStringLiteral("Azul"), {}),
                      Bot(QStringLiteral("Arquiteto"), {}, {}, QStringLiteral("Lima"), {})};
        view.setWorld(world);
        view.resize(800, 600);
        // Motion is switched on explicitly, so the clock tests do not depend on the setting a new
        // clock starts with.
        view.clock()->setReduceMotion(false);
    }

    // The middle of the first figure target with this label, in the view's coordinates. An unknown
    // name fails the test but does not stop it: the caller goes on with the point 0, 0.
    QPointF figureSpot(const QString &name) const
    {
        for (const RoomTarget &t : view.targets())
            if (t.kind == RoomTarget::Kind::figure && t.label == name)
                return t.frame.center();
        ADD_FAILURE() << "no figure " << name.toStdString();
        return {};
    }
};

} // namespace

TEST(RoomView, EditingClicksReachCellsAndPieces)
{
    Room room;
    room.view.setEditing(true);
    QList<std::pair<int, int>> cells;
    QList<QUuid> pieces;
    QObject::connect(&room.view, &RoomView::cellClicked, [&](int x, int y) { cells.append({x, y}); });
    QObject::connect(&room.view, &RoomView::objectClicked, [&](const QUuid &id) { pieces.append(id); });
    // Turns room coordinates into widget points for the current plan and size. Halves aim at the
    // middle of a cell: 5.5, 1.5 is the middle of cell 5, 1.
    const RoomProjection p = room.view.projection();

    // An empty cell: its zero-based coordinates.
    clickAt(&room.view, p.point(5.5, 1.5));
    ASSERT_EQ(cells.count(), 1);
    EXPECT_EQ(cells[0], std::pair(5, 1));

    // The desk's cell is covered by the desk; the rug too, by the rug.
    clickAt(&room.view, p.point(2.5, 2.5));
    clickAt(&room.view, p.point(4.5, 4.5));
    ASSERT_EQ(pieces.count(), 2);
    EXPECT_EQ(pieces, (QList<QUuid>{room.desk.id, room.rug.id}));
    // Still the one click on the empty cell: a click taken by a piece is not reported for the cell
    // under it as well.
    EXPECT_EQ(cells.count(), 1);

    // Editing hides every character, and the targets read as labelled.
    const QList<RoomTarget> targets = room.view.targets();
    EXPECT_EQ(std::count_if(targets.begin(), targets.end(), [](const RoomTarget &t) { return t.kind == RoomTarget::Kind::figure; }), 0);
    // Seven times seven cells, and the desk and the rug.
    EXPECT_EQ(targets.size(), 49 + 2);
    // Labels count from one where the signals count from zero, so cell 6, 0 reads as 7, 1.
    EXPECT_EQ(room.view.targetAt(p.point(6.5, 0.5))->label, QStringLiteral("Célula 7, 1"));
    // A piece takes clicks over its whole frame, cells behind it included.
    EXPECT_EQ(room.view.targetAt(p.point(0.5, 0.5))->kind, RoomTarget::Kind::piece);
    EXPECT_EQ(room.view.targetAt(p.point(2.5, 2.5))->label, QStringLiteral("Secretária, posição 3, 3"));

    // A press on one target and a release on another is no click.
    const QPointF a = p.point(5.5, 1.5), b = p.point(6.5, 1.5);
    // Sent by hand because clickAt presses and releases at the same point. Both points here lie on
    // empty cells, so a cell signal from either would raise the count.
    QMouseEvent press(QEvent::MouseButtonPress, a, room.view.mapToGlobal(a), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&room.view, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, b, room.view.mapToGlobal(b), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&room.view, &release);
    EXPECT_EQ(cells.count(), 1);
}

TEST(RoomView, OnlyTheArchitectAndHumanResourcesAreSelected)
{
    Room room;
    QStringList selected;
    int cells = 0;
    QObject::connect(&room.view, &RoomView::characterSelected, [&](const QString &name) { selected.append(name); });
    QObject::connect(&room.view, &RoomView::cellClicked, [&] { ++cells; });
    // The three main characters come first, then the world's agents in their order, so the second
    // Arquiteto is the agent.
    EXPECT_EQ(pluck(room.view.figures(), &RoomFigure::name),
              (QList<QString>{QStringLiteral("Tu"), QStringLiteral("Arquiteto"), QStringLiteral("Recursos Humanos"),
                              QStringLiteral("Rita"), QStringLiteral("Arquiteto")}));

    clickAt(&room.view, room.figureSpot(QStringLiteral("Tu")));
    clickAt(&room.view, room.figureSpot(QStringLiteral("Rita")));
    // Tu is a main character and Rita an agent, and a click on either stays silent.
    EXPECT_EQ(selected.count(), 0);
    clickAt(&room.view, room.figureSpot(QStringLiteral("Recursos Humanos")));
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected[0], QStringLiteral("Recursos Humanos"));
    // Outside editing a floor click reaches nothing.
    clickAt(&room.view, room.view.projection().point(5.5, 1.5));
    EXPECT_EQ(cells, 0);

    room.view.setHideResidents(true);
    for (const RoomTarget &t : room.view.targets())
        EXPECT_NE(t.kind, RoomTarget::Kind::figure);
}

TEST(RoomView, TheClockRunsOnlyWhileSomethingMoves)
{
    Room still;
    EXPECT_FALSE(still.view.clock()->running());

    Room green(true);
    EXPECT_TRUE(green.view.clock()->running());
    green.view.clock()->setReduceMotion(true);
    EXPECT_FALSE(green.view.clock()->running());
    // Under reduced motion the time reads zero, so drawings fall back to one fixed pose.
    EXPECT_EQ(green.view.clock()->now(), 0);
    green.view.clock()->setReduceMotion(false);
    EXPECT_TRUE(green.view.clock()->running());

    // A busy figure moves; hidden, it does not.
    QList<RoomFigure> busy = still.view.figures();
    // figures() hands out a list to change, and nothing happens in the view until setFigures gives
    // it back. The first entry is Tu.
    busy[0].activity = QStringLiteral("A caminhar");
    still.view.setFigures(busy);
    EXPECT_TRUE(still.view.clock()->running());
    still.view.setHideResidents(true);
    EXPECT_FALSE(still.view.clock()->running());

    // One clock shared by a figure and a plant, and by the room.
    AnimationClock shared;
    shared.setReduceMotion(false);
    AvatarView avatar(Appearance(), QStringLiteral("À secretária"));
    FurnitureSprite sprite(RoomObject(Furnishing::plant, 0, 0));
    avatar.setClock(&shared);
    sprite.setClock(&shared);
    // The room's residents are still hidden and it has no plant, so it adds no movement. What
    // keeps the shared clock running is the avatar and the plant sprite.
    still.view.setClock(&shared);
    EXPECT_TRUE(shared.running());
    avatar.setActivity(QString());
    sprite.setObject(RoomObject(Furnishing::desk, 0, 0));
    // Both causes had to go: the figure lost its activity and the sprite turned from a plant into
    // a desk. Either one left moving would keep the clock running.
    EXPECT_FALSE(shared.running());
    {
        // The inner block ends the walker's life while the shared clock lives on, which is what
        // the check after it needs.
        AvatarView walker(Appearance(), QStringLiteral("A caminhar"));
        walker.setClock(&shared);
        EXPECT_TRUE(shared.running());
    }
    EXPECT_FALSE(shared.running()); // a destroyed drawing stops counting
}

TEST(RoomView, DrawingsFollowWhatTheDesktopSaysAboutMotion)
{
    // A room and a plant on the clocks they made for themselves.
    QWidget screen;
    // Both widgets belong to screen, which deletes them and is the root from which followDesktop
    // reaches their clocks.
    auto *room = new RoomView(&screen);
    auto *plant = new FurnitureSprite(RoomObject(Furnishing::plant, 0, 0), 21, &screen);
    EXPECT_TRUE(plant->clock()->running());

    MemoryPreferences desktop;
    desktop.reduceMotion = true;
    AnimationClock::followDesktop(&screen, &desktop);
    EXPECT_TRUE(room->clock()->reduceMotion());
    EXPECT_TRUE(plant->clock()->reduceMotion());
    EXPECT_FALSE(plant->clock()->running());

    AnimationClock::followDesktop(&screen, nullptr); // no word from the desktop: as they were
    EXPECT_TRUE(plant->clock()->reduceMotion());

    // The changed preference is handed over by a second followDesktop call, and the plant starts
    // again without being touched itself.
    desktop.reduceMotion = false;
    AnimationClock::followDesktop(&screen, &desktop);
    EXPECT_FALSE(room->clock()->reduceMotion());
    EXPECT_TRUE(plant->clock()->running());
}

TEST(RoomView, PicturesOfAPlantAreStillWithReducedMotion)
{
    Room room(true);
    double seconds = 100;
    // The lambda reads the variable by reference, so assigning to seconds moves the clock's time
    // without any waiting.
    room.view.clock()->setTimeSource([&] { return seconds; });
    const QImage a = room.view.grab().toImage();
    seconds = 101.3;
    const QImage b = room.view.grab().toImage();
    EXPECT_NE(a, b); // the plant swayed

    room.view.clock()->setReduceMotion(true);
    const QImage c = room.view.grab().toImage();
    seconds = 103;
    // The time went from 101.3 to 103, and the picture must stay the same to the pixel.
    EXPECT_EQ(room.view.grab().toImage(), c);
}

TEST(RoomView, TheSelectedPieceIsOutlinedInLime)
{
    Room room;
    // Without the residents no figure can cover the desk's outline at the point compared below.
    room.view.setHideResidents(true);
    const QImage plain = room.view.grab().toImage();
    room.view.setSelectedObject(room.desk.id);
    const QImage marked = room.view.grab().toImage();
    // The highlight's bottom tip lies on the desk's front cell corner.
    const PlacedPiece desk = placePieces(room.view.plan(), room.view.projection())[1];
    // The plan lists the desk first, but placePieces returns the rug before it, hence index 1.
    // This check stops the test if that order changes, before a pixel of the wrong piece is read.
    ASSERT_EQ(desk.object.id, room.desk.id);
    // Two pixels left of the corner, to read the colour beside the tip rather than at its very
    // point.
    const QPoint tip = Diamond::corners(desk.highlight)[1].toPoint() - QPoint(2, 0);
    EXPECT_NE(plain.pixelColor(tip), marked.pixelColor(tip));
    // Naming no piece highlights nothing.
    room.view.setSelectedObject(QUuid::createUuid());
    // An id that belongs to no piece also clears the earlier mark, as the picture equals the one
    // taken before any selection.
    EXPECT_EQ(room.view.grab().toImage(), plain);
}

TEST(RoomView, AssistiveToolsReadAndPressTheTargets)
{
    Room room;
    room.view.setEditing(true);
    QList<QUuid> pressed;
    QObject::connect(&room.view, &RoomView::objectClicked, [&](const QUuid &id) { pressed.append(id); });

    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(&room.view);
    ASSERT_NE(iface, nullptr);
    ASSERT_EQ(iface->childCount(), 49 + 2);
    QStringList names;
    for (int i = 0; i < iface->childCount(); ++i)
        names << iface->child(i)->text(QAccessible::Name);
    EXPECT_EQ(names.first(), QStringLiteral("Célula 1, 1"));
    EXPECT_TRUE(names.contains(QStringLiteral("Célula 3, 5")));
    // The 49 cells fill indexes 0 to 48, and the pieces follow with the rug at 49 and the desk at
    // 50. The steps below rely on that when they press child 50.
    EXPECT_EQ(names.mid(49), (QStringList{QStringLiteral("Tapete, posição 5, 5"), QStringLiteral("Secretária, posição 3, 3")}));
    EXPECT_EQ(iface->child(50), iface->child(50)); // one interface per target
    EXPECT_EQ(iface->indexOfChild(iface->child(50)), 50);

    QAccessibleActionInterface *action = iface->child(50)->actionInterface();
    ASSERT_NE(action, nullptr);
    action->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(pressed, QList<QUuid>{room.desk.id});

    // Outside editing: the pieces, then the characters by name.
    room.view.setEditing(false);
    // The same interface follows the change of mode: the cells are gone, leaving two pieces and
    // five characters. Tu, the first character, is therefore child 2.
    EXPECT_EQ(iface->childCount(), 2 + 5);
    EXPECT_EQ(iface->child(2)->text(QAccessible::Name), QStringLiteral("Tu"));
}

TEST(RoomView, FigureAndSpriteWidgetsDrawInTheirBoxes)
{
    AvatarView avatar(Appearance(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Terracota")));
    EXPECT_EQ(avatar.size(), QSize(44, 80));
    const QImage figure = avatar.grab().toImage();
    // The torso in the outfit colour at the middle of the box.
    const QColor torso = figure.pixelColor(22, 46);
    // A tolerance instead of an exact colour, since pixels are stored in whole steps and shading
    // may shift them a little.
    EXPECT_NEAR(torso.redF(), 0.77, 0.02);
    EXPECT_NEAR(torso.greenF(), 0.43, 0.02);
    EXPECT_FALSE(avatar.clock()->running()); // still by default

    FurnitureSprite sprite(RoomObject(Furnishing::cabinet, 0, 0, 0, QStringLiteral("Azul")), 21);
    EXPECT_EQ(sprite.size(), QSize(51, 68)); // 2.4 x 21 by 3.2 x 21, rounded up
    const QImage piece = sprite.grab().toImage();
    // The cabinet's top, in the finish, above the cell's middle.
    const QColor top = piece.pixelColor(piece.width() / 2, int(68 - 0.65 * 21 - 1.35 * 21 - 2));
    // The sampled row works out at about 24: 68 less 13.65, 28.35 and 2. The blue share there
    // tells the chosen finish from another one.
    EXPECT_NEAR(top.blueF(), 0.77, 0.03);
}

// The still room is made again from kept pictures (the shell's, each
// piece's): after plan changes and a resize it is exactly what a view
// drawing the same plan for the first time shows.
TEST(RoomView, AChangedPlanLooksAsWhenFirstDrawn)
{
    Room room(true);
    // Holds the time at 50, the same as in the fresh views below, so the plants stand at the same
    // point of their sway in both pictures.
    room.view.clock()->setTimeSource([] { return 50.0; });
    // Grabbed for its effect alone: it makes the view draw the old plan, so there are kept
    // pictures that could go stale. Without it the first comparison would be between two first
    // drawings.
    room.view.grab();

    World changed = room.world;
    // A reference into the copy, so edits through plan also change what fresh draws later. The
    // view sees none of them until setWorld is called again.
    Studio &plan = *changed.studio;
    plan.objects[0].x = 4;           // the desk moves
    plan.objects[0].rotation = 3;
    plan.objects[1].finish = QStringLiteral("Azul");
    plan.objects.append(RoomObject(Furnishing::plant, 6, 1));
    plan.floor = QStringLiteral("Lavanda");
    // Draws the changed world in a new view that has nothing kept from before, with the same
    // motion setting and time as the room's. The size is passed in, as the picture depends on it.
    const auto fresh = [&](QSize size) {
        RoomView view;
        view.clock()->setReduceMotion(false);
        view.clock()->setTimeSource([] { return 50.0; });
        view.setWorld(changed);
        view.resize(size);
        return view.grab().toImage();
    };
    room.view.setWorld(changed);
    EXPECT_EQ(room.view.grab().toImage(), fresh(room.view.size()));
    room.view.resize(640, 480);
    EXPECT_EQ(room.view.grab().toImage(), fresh(QSize(640, 480)));
    // Takes out the desk, which was first in the list. The rug and both plants remain, and nothing
    // of the desk may be left in the picture.
    plan.objects.removeFirst();
    plan.pattern = QStringLiteral("Liso");
    room.view.setWorld(changed);
    EXPECT_EQ(room.view.grab().toImage(), fresh(QSize(640, 480)));
}
