/*
 * Checks how a studio plan and a view size become drawing geometry, stacking orders, figures and
 * click targets. RoomProjection comes first in that path: it fixes the unit length and maps plan
 * coordinates to view points, and the placing, shell and wall functions take it as input. The
 * first test ties it to pixel formulas; later tests take their expected points from the same
 * projection, so they check what is placed where and not the projection again. Orders from
 * RoomOrder then decide both how pieces stack and which target wins a click.
 */
#include "testing.h"

#include "office/room_layout.h"
#include "world/world.h"

namespace {

void expectNear(QPointF a, QPointF b, double tolerance = 1e-9)
{
    EXPECT_NEAR(a.x(), b.x(), tolerance);
    EXPECT_NEAR(a.y(), b.y(), tolerance);
}

Studio bare(qint64 w, qint64 d)
{
    Studio s(w, d);
    return s;
}

// A missing ink is unequal to any expected ink, and alpha counts, since the checkered floor
// differs from the plain one only there.
bool sameInk(const std::optional<Ink> &a, const Ink &b)
{
    return a && std::abs(a->r - b.r) < 1e-9 && std::abs(a->g - b.g) < 1e-9 && std::abs(a->b - b.b) < 1e-9 &&
           std::abs(a->a - b.a) < 1e-9;
}

void expectSpot(const RoomFigure &f, double x, double y)
{
    EXPECT_DOUBLE_EQ(f.x, x) << f.name.toStdString();
    EXPECT_DOUBLE_EQ(f.y, y) << f.name.toStdString();
}

} // namespace

// ---- Projection ------------------------------------------------------------

TEST(RoomProjection, ScaleAndCornersOfThePlan)
{
    // 800 x 600 and 7 x 7: the width limits (720 / 14) rather than the height (510 / 9.32).
    const RoomProjection p(QSizeF(800, 600), 7, 7);
    // The unit is the smaller of (width - 80) / (w + d) and (height - 90) / ((w + d) * 0.48 +
    // 2.6): here 51.43 against 54.72.
    EXPECT_NEAR(p.unit, 720.0 / 14, 1e-9);
    const double u = p.unit;
    // A step in x goes right and down, a step in y left and down, each by one unit across and 0.48
    // of a unit down. The 2.6 units kept above the floor exceed the 2.5 that the back walls rise.
    expectNear(p.point(0, 0), QPointF(400, 45 + 2.6 * u));           // top of the floor
    expectNear(p.point(7, 0), QPointF(400 + 7 * u, 45 + 2.6 * u + 7 * u * 0.48)); // right
    expectNear(p.point(0, 7), QPointF(400 - 7 * u, 45 + 2.6 * u + 7 * u * 0.48)); // left
    expectNear(p.point(7, 7, 1), QPointF(400, 45 + 2.6 * u + 14 * u * 0.48 - u)); // bottom, raised

    // A low, wide view: the height limits; a wide plan shifts left.
    const RoomProjection wide(QSizeF(2000, 400), 10, 4);
    // Now 310 / 9.32 = 33.26 is below 1920 / 14 = 137.14.
    EXPECT_NEAR(wide.unit, 310 / (14 * 0.48 + 2.6), 1e-9);
    // The floor spans 10 units to the right of its top corner and 4 to the left, so centring it
    // moves that corner (10 - 4) / 2 = 3 units left of the middle.
    EXPECT_NEAR(wide.point(0, 0).x(), (2000 - 6 * wide.unit) / 2, 1e-9);
}

TEST(RoomProjection, EveryCellIsFoundUnderItsOwnDiamond)
{
    const RoomProjection p(QSizeF(900, 700), 6, 4);
    for (qint64 x = 0; x < 6; ++x)
        for (qint64 y = 0; y < 4; ++y) {
            const QRectF frame = p.cellFrame(x, y);
            // The diamond is the projected cell: its four tips are the cell's corners.
            const QList<QPointF> tips = Diamond::corners(frame);
            expectNear(tips[0], p.point(x, y), 1e-6);
            expectNear(tips[1], p.point(x + 1, y), 1e-6);
            expectNear(tips[2], p.point(x + 1, y + 1), 1e-6);
            expectNear(tips[3], p.point(x, y + 1), 1e-6);
            EXPECT_EQ(p.cellAt(frame.center()), GridCell(x, y));
            // Just inside each tip is still this cell.
            EXPECT_EQ(p.cellAt(tips[1] + QPointF(-1, 0)), GridCell(x, y));
            EXPECT_EQ(p.cellAt(tips[3] + QPointF(1, 0)), GridCell(x, y));
        }
    // Plan coordinates must be floored, not cut towards zero: -0.2 would otherwise become column 0
    // and hit a cell from outside the floor.
    EXPECT_EQ(p.cellAt(p.point(-0.2, 2)), std::nullopt);
    EXPECT_EQ(p.cellAt(p.point(6.01, 0.5)), std::nullopt);
    EXPECT_EQ(p.cellAt(p.point(3, 4.2)), std::nullopt);
    EXPECT_EQ(p.cellAt(QPointF(0, 0)), std::nullopt); // on the back wall's side of the view
}

TEST(RoomProjection, DegeneratePlansAndViewsStayFinite)
{
    // These cover an empty floor, a negative width whose sum with the depth is -1, and views
    // smaller than the margins, where the plain formula gives a negative unit: (10 - 80) / 14 =
    // -5.
    for (const auto &[w, d, size] : {std::tuple{0, 0, QSizeF(800, 600)}, {-3, 2, QSizeF(800, 600)},
                                     {7, 7, QSizeF(10, 10)}, {24, 24, QSizeF(0, 0)}}) {
        const RoomProjection p(size, w, d);
        EXPECT_TRUE(std::isfinite(p.unit));
        EXPECT_GE(p.unit, 0);
        EXPECT_EQ(p.cellAt(QPointF(size.width() / 2, size.height() / 2)), std::nullopt);
        Studio s = bare(w, d);
        // Two walls and the window are drawn even with no floor. The last factor is 0 or 1, so
        // tiles are added only when both sides are positive: 7 by 7 gives 3 + 49 = 52.
        EXPECT_EQ(roomShell(s, p).size(), 3 + std::max(0, w) * std::max(0, d) * (w > 0 && d > 0));
    }
}

// ---- Labels and stacking -------------------------------------------------------

TEST(RoomLabels, CountFromOne)
{
    EXPECT_EQ(RoomLabels::cell(2, 4), QStringLiteral("Célula 3, 5"));
    EXPECT_EQ(RoomLabels::cell(0, 0), QStringLiteral("Célula 1, 1"));
    EXPECT_EQ(RoomLabels::piece(RoomObject(Furnishing::desk, 1, 3)), QStringLiteral("Secretária, posição 2, 4"));
    EXPECT_EQ(RoomLabels::piece(RoomObject(Furnishing::coffee, 0, 9, 3)), QStringLiteral("Máquina de café, posição 1, 10"));
}

TEST(RoomStacking, RugsLieUnderAllAndEqualSumsKeepStoredOrder)
{
    // The rug is stored second and has the largest x + y, so neither storage order nor plain depth
    // sorting would put it first.
    Studio s = bare(8, 8);
    const RoomObject desk(Furnishing::desk, 1, 1);
    const RoomObject rug(Furnishing::rug, 5, 5);
    const RoomObject lamp(Furnishing::lamp, 3, 0);
    const RoomObject plant(Furnishing::plant, 0, 3); // same x + y as the lamp, stored after it
    const RoomObject sofa(Furnishing::sofa, 0, 0);
    s.objects = {desk, rug, lamp, plant, sofa};

    const QList<PlacedPiece> placed = placePieces(s, RoomProjection(QSizeF(800, 600), 8, 8));
    EXPECT_EQ(pluck(placed, [](const PlacedPiece &p) { return p.object.id; }),
              (QList<QUuid>{rug.id, sofa.id, desk.id, lamp.id, plant.id}));
    // A piece gets 10 + x + y, so the desk at 1, 1 has 12, while the rug at 5, 5 gets 1 instead of
    // 20. Lamp and plant tie at 13, so the sort has to be stable.
    EXPECT_EQ(pluck(placed, &PlacedPiece::order), (QList<int>{1, 10, 12, 13, 13}));
    // The gap below the walls limits the plan size: a piece at 23, 23 reaches 10 + 46 = 56, still
    // under 60.
    EXPECT_EQ(RoomOrder::walls, 60);
    EXPECT_EQ(RoomOrder::figures, 100);
    // The largest plan the editors allow keeps every piece under the walls.
    EXPECT_LT(RoomOrder::piece(RoomObject(Furnishing::desk, 23, 23)), RoomOrder::walls);
}

TEST(RoomStacking, PiecesStandOnTheirCellsAndChairsFaceTheirDesks)
{
    Studio s = bare(7, 7);
    const RoomObject desk(Furnishing::desk, 2, 2, 0);
    const RoomObject seated(Furnishing::chair, 2, 3, 0); // on the desk's seat
    const RoomObject loose(Furnishing::chair, 5, 5, 1);
    s.objects = {desk, seated, loose};
    const RoomProjection p(QSizeF(700, 500), 7, 7);
    const QList<PlacedPiece> placed = placePieces(s, p);
    ASSERT_EQ(placed.size(), 3);
    // The desk with rotation 0 has its seat at 2, 3, so the chair there is turned from 0 to 2 in
    // the placed copy; the chair at 5, 5 has no desk beside it and keeps its 1.
    EXPECT_EQ(placed[1].object.rotation, 2);
    EXPECT_EQ(placed[1].object.id, seated.id);
    EXPECT_EQ(s.objects[1].rotation, 0); // the stored piece is unchanged
    EXPECT_EQ(placed[2].object.rotation, 1);

    const double u = p.unit;
    for (const PlacedPiece &piece : placed) {
        const QPointF cell = p.point(piece.object.x + 0.5, piece.object.y + 0.5);
        expectNear(piece.anchor, cell);
        EXPECT_NEAR(piece.frame.width(), 2.4 * u, 1e-9);
        EXPECT_NEAR(piece.frame.height(), 3.2 * u, 1e-9);
        // The anchor lies halfway across the frame and 2.55 units down, which leaves 0.65 of the
        // 3.2 units below the standing point.
        expectNear(piece.frame.topLeft() + QPointF(1.2 * u, 2.55 * u), cell);
        expectNear(piece.highlight.center(), cell);
    }
    EXPECT_EQ(placed[0].label, QStringLiteral("Secretária, posição 3, 3"));
}

// ---- Clicks ----------------------------------------------------------------------

TEST(RoomTargets, TheFrontMostTargetTakesTheClick)
{
    const RoomProjection p(QSizeF(800, 600), 7, 7);
    const QRectF cell = p.cellFrame(3, 3);
    const RoomTarget cellTarget{RoomTarget::Kind::cell, cell, RoomOrder::cells, 24, RoomLabels::cell(3, 3)};
    // Measured from the cell centre, the back frame spans x -20 to 20, the front one -10 to 30 and
    // the figure 25 to 69. The click at 12, -10 meets both frames but not the figure; the one at
    // 28, -5 meets the front frame and the figure.
    const QRectF deskFrame(cell.center().x() - 20, cell.center().y() - 60, 40, 70);
    const RoomTarget back{RoomTarget::Kind::piece, deskFrame, 12, 0, {}};
    const RoomTarget front{RoomTarget::Kind::piece, deskFrame.translated(10, 0), 12, 1, {}};
    const RoomTarget figure{RoomTarget::Kind::figure, QRectF(cell.center() + QPointF(25, -30), QSizeF(44, 100)),
                            RoomOrder::figures, 0, QStringLiteral("Tu")};
    // Front is listed before back here: both have order 12, so list position decides and back,
    // with index 0, must win.
    const QList<RoomTarget> targets{cellTarget, front, back, figure};

    // Equal orders: the later in the list is in front.
    EXPECT_EQ(frontTarget(targets, cell.center() + QPointF(12, -10))->index, 0);
    EXPECT_EQ(frontTarget({cellTarget, back, front}, cell.center() + QPointF(12, -10))->index, 1);
    // A figure covers furniture, furniture covers cells.
    EXPECT_EQ(frontTarget(targets, cell.center() + QPointF(28, -5))->kind, RoomTarget::Kind::figure);
    EXPECT_EQ(frontTarget({cellTarget}, cell.center())->label, QStringLiteral("Célula 4, 4"));
    // The corners of a cell's frame are not the cell.
    EXPECT_EQ(frontTarget({cellTarget}, cell.topLeft() + QPointF(2, 2)), std::nullopt);
    EXPECT_EQ(frontTarget(targets, QPointF(5, 5)), std::nullopt);
}

// ---- Shell and walls ----------------------------------------------------------------

TEST(RoomShell, WallsFloorAndWindowInTheirColours)
{
    struct Case {
        QString wall, floor, pattern;
        Ink back, side, tile;
        // The floor counts as checkered unless the pattern is Liso, so an empty or unknown pattern
        // also alternates.
        bool checkered;
    };
    // The side wall is the palette colour times 0.86, 0.88 and 0.82, even where the back wall has
    // a colour of its own, as for Branco: its red is 0.92 * 0.86 = 0.7912, not 0.87 * 0.86.
    const Palette::Rgb white = Palette::color(QStringLiteral("Branco"));
    const Palette::Rgb sage = Palette::color(QStringLiteral("Sálvia"));
    const Palette::Rgb blue = Palette::color(QStringLiteral("Azul"));
    const Case cases[] = {
        {QStringLiteral("Branco"), QStringLiteral("Areia"), QStringLiteral("Quadrados"), Ink(0.87, 0.89, 0.82),
         Ink(white.r * 0.86, white.g * 0.88, white.b * 0.82), Ink(0.84, 0.76, 0.61), true},
        {QStringLiteral("Sálvia"), QStringLiteral("Azul"), QStringLiteral("Liso"), Ink(sage),
         Ink(sage.r * 0.86, sage.g * 0.88, sage.b * 0.82), Ink(blue), false},
        {QStringLiteral("Sálvia"), QStringLiteral("Azul"), QString(), Ink(sage),
         Ink(sage.r * 0.86, sage.g * 0.88, sage.b * 0.82), Ink(blue), true},
        {QStringLiteral("Sálvia"), QStringLiteral("Azul"), QStringLiteral("Riscas"), Ink(sage),
         Ink(sage.r * 0.86, sage.g * 0.88, sage.b * 0.82), Ink(blue), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.wall.toStdString() + " " + c.pattern.toStdString());
        Studio s = bare(3, 2);
        s.wall = c.wall;
        s.floor = c.floor;
        s.pattern = c.pattern;
        const RoomProjection p(QSizeF(600, 500), 3, 2);
        const Sketch shell = roomShell(s, p);
        // The order of shapes is part of the result: back wall, side wall, six tiles, window. The
        // check is fatal because the lines below index into the sketch.
        ASSERT_EQ(shell.size(), 2 + 6 + 1);
        EXPECT_TRUE(sameInk(shell[0].fill, c.back));
        EXPECT_TRUE(sameInk(shell[1].fill, c.side));
        // Tiles go column by column: (0,0), (0,1), (1,0), ...
        EXPECT_TRUE(sameInk(shell[2].fill, c.tile));
        // Tiles with an odd x + y get alpha 0.96 when checkered. Tiles 0, 1 and 1, 0 are both odd,
        // so the colours can't show the tile order; the corner check below does.
        EXPECT_TRUE(sameInk(shell[3].fill, c.tile.withAlpha(c.checkered ? 0.96 : 1)));
        EXPECT_TRUE(sameInk(shell[4].fill, c.tile.withAlpha(c.checkered ? 0.96 : 1)));
        expectNear(shell[3].points()[0], p.point(0, 1));
        EXPECT_TRUE(sameInk(shell.last().fill, Ink(0.61, 0.73, 0.72)));
        EXPECT_TRUE(sameInk(shell.last().stroke, Ink(0, 0, 0, 0.15)));
        expectNear(shell.last().points()[2], p.point(0, 2.8, 2.1));
        // Both back walls stand 2.5 high.
        expectNear(shell[0].points()[2], p.point(3, 0, 2.5));
    }
}

TEST(RoomWalls, WallsHaveTopsAndDoorsAreLowStrips)
{
    Studio s = bare(6, 6);
    s.partitions = QList<Partition>{Partition(1, 1, Partition::vertical(), false),
                                    Partition(2, 3, Partition::horizontal(), true),
                                    Partition(4, 4, QStringLiteral("Diagonal"), false)};
    const RoomProjection p(QSizeF(800, 600), 6, 6);
    // A wall gives a face and a top, a door a single strip. The 0.9 is the wall height, which the
    // door ignores for its own 0.06.
    const Sketch walls = wallPieces(s, p, 0.9);
    ASSERT_EQ(walls.size(), 2 + 1 + 2);
    // Sorted by x + y: the vertical wall first, from (2, 1) to (2, 2).
    expectNear(walls[0].points()[0], p.point(2, 1));
    // A vertical partition stored at 1, 1 stands on the far side of its cell, along x = 2 from y =
    // 1 to y = 2.
    expectNear(walls[0].points()[1], p.point(2, 2));
    expectNear(walls[0].points()[2], p.point(2, 2, 0.9));
    EXPECT_TRUE(sameInk(walls[0].fill, Ink(Palette::color(QStringLiteral("Sálvia")))));
    EXPECT_TRUE(sameInk(walls[1].fill, Ink(Palette::color(QStringLiteral("Branco")))));
    expectNear(walls[1].points()[2], p.point(2.08, 2, 0.9)); // the top is 0.08 thick
    // The door: along the next y, 0.06 high, terracotta, no top.
    expectNear(walls[2].points()[0], p.point(2, 4));
    expectNear(walls[2].points()[1], p.point(3, 4));
    expectNear(walls[2].points()[2], p.point(3, 4, 0.06));
    EXPECT_TRUE(sameInk(walls[2].fill, Ink(Palette::color(QStringLiteral("Terracota")))));
    // An unknown axis runs along the next y with a top of no thickness.
    expectNear(walls[3].points()[0], p.point(4, 5));
    expectNear(walls[4].points()[2], p.point(5, 5, 0.9));
    // No pieces: nothing.
    EXPECT_TRUE(wallPieces(bare(6, 6), p, 0.65).isEmpty());
}

// ---- Characters -----------------------------------------------------------------------

TEST(RoomFigures, TheStandardCastAndAgentsAlongTheFront)
{
    World world;
    Studio plan = bare(7, 5);
    plan.architect = Appearance(QStringLiteral("Loiro"));
    world.studio = plan;
    for (int i = 0; i < 9; ++i)
        world.bots.append(Bot(QStringLiteral("Agente %1").arg(i), {}, {}, QStringLiteral("Azul"), {}));
    // Agent 2 gets a look of its own; an agent without one, such as agent 0, receives a built look
    // with the agent's colour as its outfit.
    world.bots[2].appearance = Appearance(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Lima"));
    world.bots[3].suspended = true;

    const QList<RoomFigure> cast = standardFigures(world);
    // Three fixed characters come first, so agent i is at cast[3 + i], suspended ones included.
    ASSERT_EQ(cast.size(), 3 + 9);
    EXPECT_EQ(pluck(cast.mid(0, 3), &RoomFigure::name),
              (QList<QString>{QStringLiteral("Tu"), QStringLiteral("Arquiteto"), QStringLiteral("Recursos Humanos")}));
    EXPECT_EQ(cast[0].look, Appearance(QStringLiteral("Claro"), QStringLiteral("Castanho"), QStringLiteral("Branco"),
                                       QStringLiteral("Curto"), false));
    expectSpot(cast[0], 3.0, 4.3);
    EXPECT_EQ(cast[1].look, plan.architect);
    expectSpot(cast[1], 1.1, 2.8);
    EXPECT_EQ(cast[2].look.hairstyle, QStringLiteral("Comprido"));
    expectSpot(cast[2], 6.3, 2.3);

    // Agents 7 and 8 stand on the spots of agents 0 and 1; suspended ones count.
    expectSpot(cast[3], 0.5, 4.6);
    expectSpot(cast[3 + 6], 6.5, 4.6);
    expectSpot(cast[3 + 7], 0.5, 4.6);
    expectSpot(cast[3 + 8], 1.5, 4.6);
    EXPECT_EQ(cast[3].look, Appearance(QStringLiteral("Mel"), QStringLiteral("Escuro"), QStringLiteral("Azul"),
                                       QStringLiteral("Curto"), false));
    EXPECT_EQ(cast[5].look, world.bots[2].appearance);
    EXPECT_EQ(cast[6].agent, world.bots[3].id);

    // Matching is by exact name, case included, and Tu is a figure that can't be selected.
    EXPECT_TRUE(selectsFigure(QStringLiteral("Arquiteto")));
    EXPECT_TRUE(selectsFigure(QStringLiteral("Recursos Humanos")));
    EXPECT_FALSE(selectsFigure(QStringLiteral("Tu")));
    EXPECT_FALSE(selectsFigure(QStringLiteral("arquiteto")));
}

TEST(RoomFigures, FigureAndTagAreCentredOnTheSpot)
{
    const RoomProjection p(QSizeF(800, 600), 7, 7);
    const RoomFigure f{QStringLiteral("Tu"), Appearance(), 3, 6.3, {}, false, std::nullopt};
    const PlacedFigure narrow = placeFigure(f, p, QSizeF(30, 22));
    // The frame holds figure, gap and tag together, and its middle, not the feet, sits 0.8 of a
    // unit above the spot.
    expectNear(narrow.frame.center(), p.point(3, 6.3, 0.8));
    // The width is the larger of 44 and the tag's, so a tag of 30 keeps 44 while one of 130 widens
    // the frame; the height is 80 + 5 + 22 = 107.
    EXPECT_EQ(narrow.frame.size(), QSizeF(44, 80 + 5 + 22));
    EXPECT_EQ(narrow.figure.size(), QSizeF(44, 80));
    EXPECT_DOUBLE_EQ(narrow.tag.top(), narrow.figure.bottom() + 5);
    const PlacedFigure wide = placeFigure(f, p, QSizeF(130, 22));
    EXPECT_EQ(wide.frame.width(), 130);
    EXPECT_DOUBLE_EQ(wide.figure.center().x(), wide.tag.center().x());
}
