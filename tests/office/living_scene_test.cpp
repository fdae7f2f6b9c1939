/*
 * Checks LivingScene's static helpers for clicks, figures, labels, seating and walls with exact
 * numbers. A RoomProjection built for a chosen scene size turns plan coordinates into screen
 * points, and the geometry tests compare the helpers' results with points taken from that same
 * projection. The seating test instead passes in a World and changes its desk's rotation between
 * calls. The wall test rebuilds the sketch for two wall heights and finds the shapes by their
 * fill.
 */
#include "shared_fixtures.h"
#include "testing.h"

#include "office/living_scene.h"
#include "world/world.h"

#include <cmath>

namespace {
// A scene of 530 x 1000 points over a 10 x 8 plan: 25 points per cell
// step, so cell borders fall on exact screen positions.
RoomProjection scene(QSizeF size = QSizeF(530, 1000)) { return RoomProjection(size, 10, 8); }
} // namespace

TEST(LivingScene, AFloorClickTargetsTheCellUnderIt)
{
    const RoomProjection p = scene();
    ASSERT_EQ(p.unit, 25);
    struct Case {
        QPointF at;
        std::optional<GridCell> cell;
    };
    const QPointF corner = p.point(0, 0, 0);
    // The expected cell is the floor of both plan coordinates: (3.5, 2.5) gives (3, 2) and (-0.5,
    // 3.5) gives (-1, 3). Truncating toward zero would turn the latter into (0, 3), a cell on the
    // plan.
    for (const Case &c : {
             Case{corner, GridCell(0, 0)},
             Case{p.point(3.5, 2.5), GridCell(3, 2)},
             // Exactly on a border: the side of the larger coordinate.
             Case{p.point(4, 2.5), GridCell(4, 2)},
             Case{p.point(9.5, 7.5), GridCell(9, 7)},
             // Beside the plan: a cell off it, which the walk refuses.
             Case{p.point(-0.5, 3.5), GridCell(-1, 3)},
             Case{p.point(10.5, 3.5), GridCell(10, 3)},
         })
        EXPECT_EQ(LivingScene::clickedCell(p, c.at), c.cell) << c.at.x() << ", " << c.at.y();

    // A scene exactly 80 points wide has no room for a cell step: no cell.
    const RoomProjection none = scene(QSizeF(80, 400));
    // Both widths agree with (width - 80) / (10 + 8): 450 / 18 = 25 for the first scene, 0 / 18 =
    // 0 here. With a zero step a screen point cannot be turned back into a cell.
    EXPECT_EQ(none.unit, 0);
    EXPECT_FALSE(LivingScene::clickedCell(none, QPointF(40, 100)));
    // Far beyond any representable cell.
    EXPECT_FALSE(LivingScene::clickedCell(p, QPointF(1e300, 0)));
    // Ordering comparisons with NaN are false, so a check that just rejects values beyond a limit
    // would let it through to an integer conversion, which C++ leaves undefined.
    EXPECT_FALSE(LivingScene::clickedCell(p, QPointF(std::nan(""), 0)));
}

TEST(LivingScene, FiguresAndLabelsStandWhereTheRoomDrawsTheirCells)
{
    const RoomProjection p = scene();
    const double u = p.unit;
    const QPointF cellCentre = p.point(3.5, 2.5);
    // The anchor is the middle of the cell, hence 3.5 and 2.5 for cell (3, 2). At 25 points per
    // step the figure is lifted 0.85 * 25 = 21.25 points with the flag set and 17.5 without it.
    EXPECT_NEAR(LivingScene::figureCentre(p, 3, 2, true).x(), cellCentre.x(), 1e-9);
    EXPECT_NEAR(LivingScene::figureCentre(p, 3, 2, true).y(), cellCentre.y() - 0.85 * u, 1e-9);
    EXPECT_NEAR(LivingScene::figureCentre(p, 3, 2, false).y(), cellCentre.y() - 0.7 * u, 1e-9);
    // The label is placed from the zone's corner (2, 5), 8 points higher on screen; the zone's 3 x
    // 3 extent plays no part.
    EXPECT_EQ(LivingScene::labelCentre(p, RoomZone(QStringLiteral("Lazer"), {}, 2, 5, 3, 3)),
              p.point(2, 5) - QPointF(0, 8));
    EXPECT_LT(LivingScene::figureOrder(GridCell(1, 1)), LivingScene::figureOrder(GridCell(2, 1)));
}

TEST(LivingScene, SeatedResidentsFaceAwayFromDesksTurnedZeroOrThree)
{
    World w;
    w.studio = Studio(10, 10);
    RoomObject desk(Furnishing::desk, 2, 2);
    w.studio->objects = {desk};
    w.workstations = QMap<QString, QUuid>{{QStringLiteral("Ana"), desk.id}};
    struct Case {
        qint64 rotation;
        QString status;
        bool away;
    };
    // The rotations follow C++'s remainder by 4, which keeps the sign of the dividend: 4 and -4
    // give 0, 7 gives 3, but -1 stays -1 and does not count as 3. The last two rows keep rotation
    // 0 to show that a status that is not a seated one outweighs the desk.
    for (const Case &c : {Case{0, "À secretária", true}, Case{3, "À secretária", true}, Case{4, "Em reunião", true},
                          Case{-4, "À secretária", true}, Case{7, "À secretária", true}, Case{-1, "À secretária", false},
                          Case{1, "À secretária", false}, Case{2, "Em reunião", false}, Case{0, "A caminhar", false},
                          Case{0, "Em pausa", false}}) {
        w.studio->objects[0].rotation = c.rotation;
        EXPECT_EQ(LivingScene::facingAway(w, *w.studio, QStringLiteral("Ana"), c.status), c.away)
            << c.rotation << " " << c.status.toStdString();
    }
    // Seated without a desk (a meeting) faces the viewer.
    EXPECT_FALSE(LivingScene::facingAway(w, *w.studio, QStringLiteral("Rui"), QStringLiteral("Em reunião")));
    EXPECT_TRUE(LivingScene::seated(QStringLiteral("Em reunião")));
    EXPECT_FALSE(LivingScene::seated(QStringLiteral("A observar")));
}

TEST(LivingScene, WallPiecesAreDrawnAtTheSwitchesHeightAndDoorsStayLow)
{
    const RoomProjection p = scene();
    Studio plan(10, 8);
    plan.wall = QStringLiteral("Azul");
    EXPECT_TRUE(LivingScene::wallPieces(plan, p, 2.1).isEmpty());
    // A partition lies on the far edge of its cell: the horizontal one at (3, 3) runs along y = 4
    // from x = 3 to 4, the vertical one at (5, 1) along x = 6 from y = 1 to 2. Both cells sum to
    // 6, so neither has a fixed place before the other.
    plan.partitions = QList<Partition>{Partition(3, 3, Partition::horizontal(), true),
                                       Partition(5, 1, Partition::vertical(), false)};
    for (const double h : {LivingScene::lowWalls, LivingScene::highWalls}) {
        const Sketch s = LivingScene::wallPieces(plan, p, h);
        ASSERT_EQ(s.size(), 3); // the door's face; the wall's face and top
        // Pieces with equal sums of x and y come in no fixed order.
        const Shape *door = nullptr, *wall = nullptr;
        for (const Shape &shape : s) {
            if (shape.fill == Ink(Palette::color(QStringLiteral("Terracota"))))
                door = &shape;
            else if (shape.fill == Ink(Palette::color(QStringLiteral("Azul"))))
                wall = &shape;
        }
        ASSERT_TRUE(door && wall);
        // The door's face ends at 0.06 for both values of h, while the wall's face below rises to
        // h.
        EXPECT_EQ(door->points(), (QList<QPointF>{p.point(3, 4, 0), p.point(4, 4, 0), p.point(4, 4, 0.06), p.point(3, 4, 0.06)}));
        EXPECT_EQ(door->stroke, Ink(0, 0, 0, 0.18));
        EXPECT_EQ(wall->points(), (QList<QPointF>{p.point(6, 1, 0), p.point(6, 2, 0), p.point(6, 2, h), p.point(6, 1, h)}));
        // The door may come before or after the wall, so the top has no fixed index, but it
        // directly follows its own face.
        const Shape &top = s[qsizetype(&*wall - s.data()) + 1];
        EXPECT_EQ(top.fill, Ink(Palette::color(QStringLiteral("Branco"))));
        EXPECT_FALSE(top.stroke);
        EXPECT_EQ(top.points(), (QList<QPointF>{p.point(6, 1, h), p.point(6, 2, h), p.point(6.06, 2, h), p.point(6.06, 1, h)}));
    }
}
