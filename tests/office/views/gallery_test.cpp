// Renders every piece of furniture, every figure pose and a few rooms to
// PNG files for a person to look at. The files go to $OMBREL_GALLERY_DIR
// when it is set (kept), else to a temporary folder (removed).
#include "testing.h"

#include "office/figure_shape.h"
#include "office/furniture_shape.h"
#include "shared/views/animation_clock.h"
#include "shared/views/room_view.h"
#include "shared/views/sketch_painter.h"
#include "world/world.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Gives each test an output folder and the pixel checks. GoogleTest builds a fresh fixture for
// each test, so a temporary folder lives only as long as its test, while a folder from the
// environment is shared by all tests and outlives them; file names therefore have to differ
// between tests.
class Gallery : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString wanted = qEnvironmentVariable("OMBREL_GALLERY_DIR");
        if (!wanted.isEmpty()) {
            QDir().mkpath(wanted);
            folder = wanted;
        } else {
            // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
            // save without a folder.
            ASSERT_TRUE(temp.isValid());
            folder = temp.path();
        }
    }

    void save(const QImage &image, const QString &name)
    {
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
    }

    static QImage canvas(int w, int h)
    {
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(58, 62, 66));
        return image;
    }

    // Whether anything but the background was painted inside the rectangle.
    static bool painted(const QImage &image, const QRect &rect)
    {
        // This has to stay the colour that canvas fills with; if the two part, an empty box would
        // count as painted.
        const QRgb background = QColor(58, 62, 66).rgb();
        // QRect's right and bottom are the last pixels inside, hence <=. Clamping keeps pixel()
        // within the image, and a rectangle wholly outside it counts as unpainted.
        for (int y = std::max(0, rect.top()); y <= std::min(image.height() - 1, rect.bottom()); ++y)
            for (int x = std::max(0, rect.left()); x <= std::min(image.width() - 1, rect.right()); ++x)
                if (image.pixel(x, y) != background)
                    return true;
        return false;
    }

    // Whether two pictures of the same size differ anywhere inside the rectangle.
    static bool differs(const QImage &a, const QImage &b, const QRect &rect)
    {
        // Clipped to the first picture only, so the second must be at least as large. An empty
        // rectangle gives false, which makes an expected difference fail and not pass unseen.
        const QRect r = rect.intersected(a.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y))
                    return true;
        return false;
    }

    static QList<RoomTarget> targetsOf(const RoomView &view, RoomTarget::Kind kind)
    {
        QList<RoomTarget> out;
        for (const RoomTarget &t : view.targets())
            if (t.kind == kind)
                out.append(t);
        return out;
    }

    QTemporaryDir temp;
    QString folder;
};

Studio sampleOffice()
{
    Studio s(12, 10, QStringLiteral("Areia"), QStringLiteral("Sálvia"));
    s.addRoom(RoomZone(QStringLiteral("Reuniões"), {}, 0, 0, 4, 4));
    s.addRoom(RoomZone(QStringLiteral("Lazer"), {}, 8, 5, 4, 5));
    // RoomsShownAndEdited picks the two desks by index, 5 at 6, 2 and 7 at 8, 2, so new pieces
    // belong at the end of the list.
    s.objects = {
        RoomObject(Furnishing::table, 1, 1, 0, QStringLiteral("Nogueira")),
        RoomObject(Furnishing::chair, 0, 1, 1), RoomObject(Furnishing::chair, 2, 1, 3),
        RoomObject(Furnishing::board, 1, 0), RoomObject(Furnishing::plant, 3, 0),
        RoomObject(Furnishing::desk, 6, 2), RoomObject(Furnishing::chair, 6, 3),
        RoomObject(Furnishing::desk, 8, 2, 0, QStringLiteral("Branco")), RoomObject(Furnishing::chair, 8, 3),
        RoomObject(Furnishing::shelf, 10, 0), RoomObject(Furnishing::cabinet, 11, 0, 0, QStringLiteral("Azul")),
        RoomObject(Furnishing::printer, 5, 0), RoomObject(Furnishing::bin, 7, 0),
        RoomObject(Furnishing::rug, 9, 7, 0, QStringLiteral("Terracota")),
        RoomObject(Furnishing::sofa, 9, 6, 0, QStringLiteral("Lavanda")),
        RoomObject(Furnishing::armchair, 11, 7, 1, QStringLiteral("Lima")),
        RoomObject(Furnishing::console, 10, 9, 2), RoomObject(Furnishing::coffee, 8, 9, 3),
        RoomObject(Furnishing::gameTable, 10, 7, 0, QStringLiteral("Azul")),
        RoomObject(Furnishing::lamp, 0, 9), RoomObject(Furnishing::screen, 0, 6, 3),
        RoomObject(Furnishing::pedestal, 4, 9), RoomObject(Furnishing::bench, 2, 9),
        RoomObject(Furnishing::plant, 6, 9),
    };
    return s;
}

} // namespace

TEST_F(Gallery, EveryKindInFourTurnsAndEveryFinish)
{
    const double unit = 29;
    const QSizeF frame = FurnitureRenderer::frameSize(unit);
    const QList<Furnishing> kinds = Furnishings::all();
    for (const QString &finish : Palette::finishes()) {
        QImage image = canvas(int(frame.width() * kinds.size()), int(frame.height() * 4));
        QPainter painter(&image);
        for (qsizetype k = 0; k < kinds.size(); ++k)
            for (int rotation = 0; rotation < 4; ++rotation) {
                const QPointF corner(k * frame.width(), rotation * frame.height());
                // The renderer takes the point the piece stands on, not a corner, so the offset of
                // that point within a frame is added to the box's corner.
                const FurnitureRenderer r{RoomObject(kinds[k], 0, 0, rotation, finish), unit,
                                          corner + FurnitureRenderer::anchorInFrame(unit), 0};
                paintSketch(painter, r.sketch());
                // Checking at once, before the next box is painted, keeps a later neighbour's
                // spill from standing in for a missing piece.
                EXPECT_TRUE(painted(image, QRectF(corner, frame).toRect()));
            }
        painter.end();
        save(image, QStringLiteral("furniture-") + finish);
    }
}

TEST_F(Gallery, FiguresInEveryPoseFrontAndBack)
{
    const QStringList activities{QString(), QStringLiteral("À secretária"), QStringLiteral("Em reunião"),
                                 QStringLiteral("A caminhar"), QStringLiteral("Em pausa")};
    const QList<Appearance> looks{
        Appearance(),
        Appearance(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Terracota"), QStringLiteral("Comprido"), false),
        Appearance(QStringLiteral("Escuro pele"), QStringLiteral("Escuro"), QStringLiteral("Azul"), QStringLiteral("Sem cabelo"), true),
    };
    // A pose box is 56 by 88 before scaling; the margin of 6 and 4 at the top left leaves 44 by
    // 80, the size placeFigure gives a figure. Doubled, the picture is 112 * 6 = 672 wide and 176
    // * 5 = 880 high.
    const int scale = 2, cellW = 56 * scale, cellH = 88 * scale;
    QImage image = canvas(cellW * looks.size() * 2, cellH * activities.size());
    QPainter painter(&image);
    for (qsizetype a = 0; a < activities.size(); ++a)
        for (qsizetype l = 0; l < looks.size(); ++l)
            for (int away = 0; away < 2; ++away) {
                // Front and back of a look stand side by side: look 1 seen from behind is in
                // column 1 * 2 + 1 = 3.
                const QPoint corner(int((l * 2 + away) * cellW), int(a * cellH));
                painter.save();
                // The move comes before the scaling, so the offset is in picture pixels and needs
                // the factor itself.
                painter.translate(corner + QPoint(6 * scale, 4 * scale));
                painter.scale(scale, scale);
                // Mid-stride for the walker, so the pose shows.
                paintSketch(painter, Figure::sketch(looks[l], activities[a], away == 1, 0.17));
                painter.restore();
                EXPECT_TRUE(painted(image, QRect(corner, QSize(cellW, cellH))));
            }
    painter.end();
    save(image, QStringLiteral("figures"));
}

TEST_F(Gallery, RoomsShownAndEdited)
{
    World world;
    world.studio = sampleOffice();
    world.bots = {Bot(QStringLiteral("Rita"), {}, {}, QStringLiteral("Azul"), {}),
                  Bot(QStringLiteral("Duarte"), {}, {}, QStringLiteral("Terracota"), {}),
                  Bot(QStringLiteral("Inês"), {}, {}, QStringLiteral("Lima"), {})};
    world.bots[1].appearance =
        Appearance(QStringLiteral("Escuro pele"), QStringLiteral("Escuro"), QStringLiteral("Terracota"), QStringLiteral("Sem cabelo"), true);

    RoomView view;
    // The pictures below are compared pixel by pixel, so movement between two grabs would count as
    // a difference.
    view.clock()->setReduceMotion(true);
    view.resize(1100, 800);
    view.setWorld(world);
    // Indices 3 and 4 are the first two agents, Rita and Duarte, after the three fixed characters.
    // Duarte's spot 6.5, 3.4 lies in cell 6, 3, which holds the chair of the desk at 6, 2.
    QList<RoomFigure> figures = view.figures();
    figures[3].activity = QStringLiteral("A caminhar");
    figures[4].x = 6.5;
    figures[4].y = 3.4;
    figures[4].activity = QStringLiteral("À secretária");
    figures[4].facingAway = true;
    view.setFigures(figures);
    const QImage room = view.grab().toImage();
    save(room, QStringLiteral("room"));

    // Every piece and every character is drawn where its click target is.
    view.setFigures({});
    const QImage empty = view.grab().toImage();
    // The figures go back before the targets are read, since the comparison below needs one target
    // for each of them.
    view.setFigures(figures);
    const QList<RoomTarget> pieces = targetsOf(view, RoomTarget::Kind::piece);
    const QList<RoomTarget> people = targetsOf(view, RoomTarget::Kind::figure);
    EXPECT_EQ(pieces.size(), world.studio->objects.size());
    ASSERT_EQ(people.size(), figures.size());
    for (const RoomTarget &t : people)
        EXPECT_TRUE(differs(room, empty, t.frame.toAlignedRect())) << t.label.toStdString();

    // Editing lays the cells over the floor, hides the characters and marks
    // the chosen piece.
    view.setEditing(true);
    view.setWallHeight(1.2);
    // Taken with editing on and nothing chosen, so that the next picture differs from it by the
    // selection alone.
    const QImage unselected = view.grab().toImage();
    view.setSelectedObject(world.studio->objects[5].id);
    const QImage editing = view.grab().toImage();
    save(editing, QStringLiteral("room-editing"));
    EXPECT_EQ(targetsOf(view, RoomTarget::Kind::cell).size(), 12 * 10);
    EXPECT_TRUE(targetsOf(view, RoomTarget::Kind::figure).isEmpty());
    for (const RoomTarget &t : people)
        EXPECT_TRUE(differs(room, editing, t.frame.toAlignedRect())) << t.label.toStdString();
    // The chosen desk's outline runs round its cell.
    const RoomObject &desk = world.studio->objects[5];
    // Three pixels are added on each side so that an outline drawn on or just outside the edge is
    // inside the compared area.
    const QRect deskCell = view.projection().cellFrame(desk.x, desk.y).adjusted(-3, -3, 3, 3).toAlignedRect();
    EXPECT_TRUE(differs(unselected, editing, deskCell));
    const RoomObject &otherDesk = world.studio->objects[7];
    // The second desk is the control: its cell must stay the same, which shows the mark belongs to
    // the chosen piece and not to every desk.
    EXPECT_FALSE(differs(unselected, editing, view.projection().cellFrame(otherDesk.x, otherDesk.y).toAlignedRect()));

    Studio bare(7, 7, QStringLiteral("Grafite"), QStringLiteral("Branco"), QStringLiteral("Liso"));
    // Editing goes off first, since it would add a target for each of the 49 cells and the check
    // for an empty target list would fail.
    view.setEditing(false);
    view.setPlan(bare);
    view.setFigures({});
    const QImage bareRoom = view.grab().toImage();
    save(bareRoom, QStringLiteral("room-bare"));
    EXPECT_TRUE(view.targets().isEmpty());
    // Neither picture has figures, so the differences come from the plan: its missing furniture,
    // its size and its colours.
    for (const RoomTarget &t : pieces)
        EXPECT_TRUE(differs(empty, bareRoom, t.frame.toAlignedRect())) << t.label.toStdString();
}
