// The furniture and figure geometry, checked as values.
#include "testing.h"

#include "office/figure_shape.h"
#include "office/furniture_shape.h"

#include <cmath>

namespace {

// These two must equal the colours the renderer paints with: the tests recognise a lit screen or a
// shadow by its fill alone.
const Ink kScreen(0.49, 0.67, 0.67);
const Ink kShadow(0, 0, 0, 0.13);

// An absent fill equals no colour. The tolerance is there for colours that come out of shading
// arithmetic, where the last digits may differ.
bool same(const std::optional<Ink> &a, const Ink &b)
{
    return a && std::abs(a->r - b.r) < 1e-9 && std::abs(a->g - b.g) < 1e-9 && std::abs(a->b - b.b) < 1e-9 &&
           std::abs(a->a - b.a) < 1e-9;
}

qsizetype countFilled(const Sketch &s, const Ink &ink)
{
    return std::count_if(s.begin(), s.end(), [&](const Shape &x) { return same(x.fill, ink); });
}

// The size is 29 and the anchor the same for every piece, so sketches of different kinds, turns
// and columns can be compared point by point.
FurnitureRenderer renderer(Furnishing kind, qint64 rotation = 0, QString finish = QStringLiteral("Carvalho"),
                           qint64 x = 0, double time = 0)
{
    return FurnitureRenderer{RoomObject(kind, x, 0, rotation, std::move(finish)), 29,
                             FurnitureRenderer::anchorInFrame(29), time};
}

} // namespace

// ---- Furniture -------------------------------------------------------------------

TEST(Furniture, EveryKindAtEveryTurnFitsItsFrame)
{
    const QRectF frame(QPointF(0, 0), FurnitureRenderer::frameSize(29));
    for (const Furnishing kind : Furnishings::all())
        for (qint64 rotation = 0; rotation < 4; ++rotation) {
            SCOPED_TRACE(Furnishings::rawValue(kind).toStdString() + " " + std::to_string(rotation));
            // Time 1.3 in column 0 puts the plant close to the end of its sway: with the 1.1 per
            // unit of time used in the sway test, sin(1.43) is about 0.99. The check then sees it
            // near its widest.
            const Sketch s = renderer(kind, rotation, QStringLiteral("Carvalho"), 0, 1.3).sketch();
            ASSERT_FALSE(s.isEmpty());
            const QRectF b = sketchBounds(s);
            EXPECT_TRUE(frame.contains(b)) << b.left() << "," << b.top() << " " << b.right() << "," << b.bottom();
        }
}

TEST(Furniture, QuarterTurnsAndFrontDetails)
{
    struct Case {
        qint64 rotation;
        int turn;
        bool front;
    };
    // The turn is the rotation brought into 0 to 3, so 7 and -1 both give 3. The front does not
    // follow from the turn alone: 3 and 7 show it, but -1 does not, although its turn is also 3.
    for (const Case &c : {Case{0, 0, true}, {1, 1, false}, {2, 2, false}, {3, 3, true}, {4, 0, true},
                          {-1, 3, false}, {-2, 2, false}, {-4, 0, true}, {7, 3, true}}) {
        SCOPED_TRACE(c.rotation);
        EXPECT_EQ(FurnitureRenderer::quarterTurn(c.rotation), c.turn);
        EXPECT_EQ(FurnitureRenderer::showsFront(c.rotation), c.front);
        // In the counts below a box takes three shapes, its two visible sides and its top, and the
        // shadow one. A shelf has 1 + 3 = 4 shapes from behind and 4 + 3 * 19 = 61 from the front;
        // a cabinet has 4 or 7.
        const int lit = c.front ? 1 : 0;
        EXPECT_EQ(countFilled(renderer(Furnishing::desk, c.rotation).sketch(), kScreen), lit);
        EXPECT_EQ(countFilled(renderer(Furnishing::screen, c.rotation).sketch(), kScreen), lit);
        EXPECT_EQ(countFilled(renderer(Furnishing::console, c.rotation).sketch(), kScreen), lit);
        // The shelf: shadow and body alone, or also 3 recesses with 6 books each.
        EXPECT_EQ(renderer(Furnishing::shelf, c.rotation).sketch().size(), 1 + 3 + (c.front ? 3 * (1 + 6 * 3) : 0));
        // Cabinet doors: three lines.
        EXPECT_EQ(renderer(Furnishing::cabinet, c.rotation).sketch().size(), 1 + 3 + (c.front ? 3 : 0));
        // The whiteboard shows its white surface at every turn.
        EXPECT_EQ(countFilled(renderer(Furnishing::board, c.rotation).sketch(), Ink(Palette::fallback)), 1);
    }
}

TEST(Furniture, TheDarkerFaceIsAlwaysOnTheRight)
{
    // A pedestal's plinth: shadow, then its two visible sides and top.
    for (qint64 rotation = 0; rotation < 4; ++rotation) {
        SCOPED_TRACE(rotation);
        const Ink base = FurnitureRenderer::baseColor(QStringLiteral("Azul"));
        const Sketch s = renderer(Furnishing::pedestal, rotation, QStringLiteral("Azul")).sketch();
        // Stops here when the sketch is too short, because the lines below index up to s[3].
        ASSERT_GE(s.size(), 4);
        // A box is listed as right side, left side, top, with the darkest shade on the right.
        // Since shades belong to the side as seen and not to the piece, turning it must not carry
        // them round.
        EXPECT_TRUE(same(s[1].fill, base.shaded(0.68)));
        EXPECT_TRUE(same(s[2].fill, base.shaded(0.83)));
        EXPECT_TRUE(same(s[3].fill, base));
        // Screen coordinates: a greater x is further right, and in the checks below a greater
        // bottom is further down.
        EXPECT_GT(s[1].bounds().center().x(), s[2].bounds().center().x());
        // Both sides hang below the top: they are the ones facing the viewer.
        EXPECT_GT(s[1].bounds().bottom(), s[3].bounds().bottom());
        EXPECT_GT(s[2].bounds().bottom(), s[3].bounds().bottom());
    }
}

TEST(Furniture, FinishesShadowsAndRugs)
{
    // Three ways to a colour: "Carvalho" has a value of its own that differs from the palette's,
    // "Nogueira" is taken from the palette, and a name that is not known gets the fallback.
    EXPECT_EQ(FurnitureRenderer::baseColor(QStringLiteral("Carvalho")), Ink(0.94, 0.91, 0.84));
    EXPECT_EQ(FurnitureRenderer::baseColor(QStringLiteral("Nogueira")), Ink(Palette::color(QStringLiteral("Nogueira"))));
    EXPECT_EQ(FurnitureRenderer::baseColor(QStringLiteral("Ouro")), Ink(Palette::fallback));

    // The bin's shadow serves as the model: all pieces except the rug must have exactly this one
    // as their first shape.
    const QRectF shadow = renderer(Furnishing::bin).sketch().first().bounds();
    for (const Furnishing kind : Furnishings::all()) {
        const Sketch s = renderer(kind).sketch();
        if (kind == Furnishing::rug) {
            EXPECT_EQ(countFilled(s, kShadow), 0);
            // Shelf books keep the palette's oak; a rug is in the finish.
            EXPECT_TRUE(same(s.first().fill, Ink(0.94, 0.91, 0.84)));
        } else {
            EXPECT_TRUE(same(s.first().fill, kShadow)) << Furnishings::rawValue(kind).toStdString();
            EXPECT_EQ(s.first().bounds(), shadow);
        }
    }
    // The shelf is in the default finish, whose base colour is not the palette's oak, so shapes
    // with the palette's colour come from the books and not from the body.
    const Sketch shelf = renderer(Furnishing::shelf).sketch();
    EXPECT_GT(countFilled(shelf, Ink(Palette::color(QStringLiteral("Carvalho")))), 0);
}

TEST(Furniture, ThePlantSwaysWithTimeAndLeansWhenStill)
{
    // The same size that renderer() passes on; the expected sway is a share of it.
    const double u = 29;
    // The top leaf's centre: the pot's axis plus the sway.
    const auto topLeaf = [&](qint64 x, double time) {
        const FurnitureRenderer r = renderer(Furnishing::plant, 0, QStringLiteral("Carvalho"), x, time);
        // The top leaf is the last shape painted. Subtracting the projected axis removes the
        // plant's position in the frame and leaves the sway alone.
        return r.sketch().last().rect.center().x() - r.project(0, 0, 1.03).x();
    };
    // The column is part of the phase, so plants side by side do not move together and lean even
    // at time 0: column 2 gives 0.909 * 0.725, about 0.66 to the right, and column 5 about 0.70 to
    // the left.
    EXPECT_NEAR(topLeaf(2, 0), std::sin(2.0) * u * 0.025, 1e-9);
    EXPECT_NEAR(topLeaf(5, 0), std::sin(5.0) * u * 0.025, 1e-9);
    EXPECT_NEAR(topLeaf(2, 1.0), std::sin(1.1 + 2.0) * u * 0.025, 1e-9);
    EXPECT_NE(topLeaf(2, 0.5), topLeaf(2, 1.5));
    // The pot turns with the piece; the leaves stay upright.
    const Sketch turned = renderer(Furnishing::plant, 1).sketch();
    const Sketch straight = renderer(Furnishing::plant, 0).sketch();
    // Index 1 is the first shape after the shadow and belongs to the pot.
    EXPECT_NE(turned[1].points(), straight[1].points());
    EXPECT_EQ(turned.last().rect, straight.last().rect);
}

TEST(Furniture, TableAndDeskAreDifferentPieces)
{
    const Sketch table = renderer(Furnishing::table).sketch();
    const Sketch desk = renderer(Furnishing::desk).sketch();
    // That makes 16 shapes for the table and 14 for the desk below, so neither can be drawn as the
    // other without one of the counts failing.
    EXPECT_EQ(table.size(), 1 + 5 * 3); // four legs and a top
    EXPECT_EQ(desk.size(), 1 + 4 * 3 + 1);
    EXPECT_EQ(countFilled(table, Ink(0.15, 0.21, 0.18)), 0);
}

// ---- Figures ---------------------------------------------------------------------------

TEST(Figure, PosesFollowTheActivity)
{
    // Chosen away from the zeros of the sines, so a wrong factor shows. Walking gives sin(1.107),
    // about 0.894, hence a bob of 1.34 and a stride of 3.58.
    const double t = 0.123;
    struct Case {
        QString activity;
        bool seated, walking;
        double bob, stride, arm;
    };
    const Case cases[] = {
        {QString(), false, false, 0, 0, 0},
        {QStringLiteral("A caminhar"), false, true, std::sin(t * 9) * 1.5, std::sin(t * 9) * 4, std::sin(t * 9) * 4},
        {QStringLiteral("À secretária"), true, false, std::sin(t * 5) * 0.7, 0, std::sin(t * 5) * 1.6},
        {QStringLiteral("Em reunião"), true, false, std::sin(t * 5) * 0.7, 0, std::sin(t * 5) * 1.6},
        {QStringLiteral("Em pausa"), false, false, std::sin(t * 2) * 0.7, 0, 0},
        {QStringLiteral("a caminhar"), false, false, std::sin(t * 2) * 0.7, 0, 0},
    };
    // The last row differs from walking only in its first letter and gets the idle pose: names are
    // matched with their case, and an activity that is not known still moves gently.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.activity.toStdString());
        const FigurePose p = FigurePose::at(c.activity, t);
        EXPECT_EQ(p.seated, c.seated);
        EXPECT_EQ(p.walking, c.walking);
        EXPECT_NEAR(p.bob, c.bob, 1e-12);
        EXPECT_NEAR(p.stride, c.stride, 1e-12);
        EXPECT_NEAR(p.armSwing, c.arm, 1e-12);
        EXPECT_EQ(Figure::animates(c.activity), !c.activity.isEmpty());
    }
    // Decomposed accents are the same activity.
    EXPECT_TRUE(FigurePose::at(QStringLiteral("A\u0300 secreta\u0301ria"), 0).seated);
}

TEST(Figure, StillFigureStandsWithArmsDown)
{
    // With no activity the time must not matter, so a value far from zero is passed on purpose.
    const Sketch s = Figure::sketch(Appearance(), QString(), false, 123.4);
    QList<QList<QPointF>> lines;
    // Limbs are the paths without a fill. They come out in painting order, the two legs before the
    // two arms.
    for (const Shape &x : s)
        if (x.kind == Shape::Kind::path && !x.fill)
            lines.append(x.points());
    ASSERT_GE(lines.size(), 4);
    // The stance mirrors itself about x = 22: the legs stand at 15 and 29, and the hands end at 6
    // and 38.
    EXPECT_EQ(lines[0], (QList<QPointF>{{15, 56}, {15, 70}}));
    EXPECT_EQ(lines[1], (QList<QPointF>{{29, 56}, {29, 70}}));
    EXPECT_EQ(lines[2], (QList<QPointF>{{11, 40}, {6, 54}}));
    EXPECT_EQ(lines[3], (QList<QPointF>{{33, 40}, {38, 54}}));
    // Walking at time 0 (reduced motion): the same straight stance.
    const Sketch walking = Figure::sketch(Appearance(), QStringLiteral("A caminhar"), false, 0);
    // At time 0 the sine is zero and so is the stride. Index 1 is the first leg, right after the
    // shadow.
    EXPECT_EQ(walking[1].points(), lines[0]);
}

TEST(Figure, EveryPoseStaysInsideItsBox)
{
    const QRectF box(0, 0, Figure::width, Figure::height);
    for (const QString &activity : {QString(), QStringLiteral("A caminhar"), QStringLiteral("À secretária"),
                                    QStringLiteral("Em pausa")})
        for (const QString &style : {QStringLiteral("Curto"), QStringLiteral("Comprido"), QStringLiteral("Sem cabelo")})
            for (bool away : {false, true})
                for (double t = 0; t < 1.4; t += 0.05) {
                    // Glasses are on, so the face carries all its details. The times up to 1.4
                    // cover two full strides and one full seated sway, with periods of about 0.70
                    // and 1.26, but only the upward half of the idle movement.
                    const Appearance look(QStringLiteral("Mel"), QStringLiteral("Escuro"), QStringLiteral("Lima"), style, true);
                    const QRectF b = sketchBounds(Figure::sketch(look, activity, away, t));
                    // Round caps reach half a line width (3 points) past the ends.
                    ASSERT_TRUE(box.adjusted(-3, -3, 3, 3).contains(b)) << activity.toStdString() << " " << t;
                }
}

TEST(Figure, HairFaceAndGlassesByLookAndSide)
{
    const Appearance bald(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Azul"),
                          QStringLiteral("Sem cabelo"), true);
    const Ink hair(Palette::color(QStringLiteral("Loiro")));
    // Counts lenses: they are the rounded rectangles with an outline, two to a pair of glasses.
    // Hair and body shapes must therefore stay without a stroke if they are rounded rectangles.
    const auto glasses = [](const Sketch &s) {
        return std::count_if(s.begin(), s.end(), [](const Shape &x) { return x.kind == Shape::Kind::roundedRect && x.stroke; });
    };
    // Bald from behind: no hair, no face, no back of the head.
    const Sketch back = Figure::sketch(bald, QString(), true, 0);
    EXPECT_EQ(countFilled(back, hair), 0);
    EXPECT_EQ(glasses(back), 0);
    EXPECT_EQ(back.size(), 1 + 2 + 1 + 2 + 1); // shadow, legs, torso, arms, head
    // Bald from the front: face and glasses on a bare head.
    const Sketch front = Figure::sketch(bald, QString(), false, 0);
    EXPECT_EQ(countFilled(front, hair), 0);
    EXPECT_EQ(glasses(front), 2);

    // Long hair is painted first after the shadow, and shows from behind too.
    Appearance longHair = bald;
    // Everything else is copied from the bald look, glasses included, so their absence below is
    // due to the view from behind.
    longHair.hairstyle = QStringLiteral("Comprido");
    const Sketch longBack = Figure::sketch(longHair, QString(), true, 0);
    // Later shapes cover earlier ones, so hair at index 1 hangs behind the body.
    EXPECT_EQ(longBack[1].kind, Shape::Kind::roundedRect);
    EXPECT_TRUE(same(longBack[1].fill, hair));
    EXPECT_EQ(glasses(longBack), 0);
    EXPECT_EQ(countFilled(longBack, hair), 3); // panel, cap, back of the head

    // An unknown hairstyle is short hair; unknown colours fall back.
    Appearance odd(QStringLiteral("Verde"), QStringLiteral("Loiro"), QStringLiteral("Azul"), QStringLiteral("Moicano"), false);
    const Sketch oddSketch = Figure::sketch(odd, QString(), false, 0);
    // From the front, short hair is a single shape; long hair would add the panel as a second.
    EXPECT_EQ(countFilled(oddSketch, hair), 1);
    EXPECT_EQ(countFilled(oddSketch, Ink(Palette::fallback)), 1); // the head
}

TEST(Diamond, ThroughTheMiddlesOfTheSides)
{
    // Clockwise from the top corner, each the middle of one side of the rectangle.
    EXPECT_EQ(Diamond::corners(QRectF(0, 0, 2, 1)), (QList<QPointF>{{1, 0}, {2, 0.5}, {1, 1}, {0, 0.5}}));
    EXPECT_TRUE(Diamond::contains(QRectF(0, 0, 2, 1), QPointF(1, 0.5)));
    // A point is inside when its distances from the centre, as shares of half the width and half
    // the height, add up to no more than 1. Here that is 0.9 + 0; for (0.2, 0.1) below it is 0.8 +
    // 0.8 = 1.6, which is outside the diamond though inside the rectangle.
    EXPECT_TRUE(Diamond::contains(QRectF(0, 0, 2, 1), QPointF(1.9, 0.5)));
    EXPECT_FALSE(Diamond::contains(QRectF(0, 0, 2, 1), QPointF(0.2, 0.1)));
    // An empty rectangle contains nothing, not even its own corner; its half width and height are
    // zero and cannot serve as divisors.
    EXPECT_FALSE(Diamond::contains(QRectF(0, 0, 0, 0), QPointF(0, 0)));
}
