#include "testing.h"
#include "drive.h"

#include "office/living_scene.h"
#include "office/office_layout.h"
#include "shared/views/animation_clock.h"
#include "office/views/living_office.h"
#include "shared/views/room_view.h"
#include "ui/controls.h"
#include "ui/kit.h"

#include <QCheckBox>
#include <QPaintEvent>
#include <QScreen>

namespace {

void clickAt(QWidget *w, QPointF at)
{
    const QPointF global = w->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
    drive::settle();
}

// The standard office in a scene of 1000 x 640, shown, with the
// simulation on a pinned clock.
struct Scene : ::testing::Test {
    FixedClock clock{Instant{5000}};
    OfficeLife life{clock, [](qsizetype) { return qsizetype(0); }};
    QList<QString> clicked;
    World world;
    std::unique_ptr<LivingOffice> scene;

    void SetUp() override
    {
        OfficeLayout::install(world);
        life.reset(world);
        scene = std::make_unique<LivingOffice>(life, [this](const QString &name) { clicked.append(name); });
        scene->setWorld(world);
        scene->resize(1000, 640);
        scene->show();
        drive::settle();
    }

    // The widget under a point of the scene that a click reaches.
    QWidget *under(QPointF at) const
    {
        QWidget *w = scene->childAt(at.toPoint());
        return w ? w : scene.get();
    }
    void clickScene(QPointF at)
    {
        QWidget *target = under(at);
        clickAt(target, target->mapFrom(scene.get(), at));
    }
    QPointF cellSpot(qint64 x, qint64 y) const { return scene->projection().point(double(x) + 0.5, double(y) + 0.5); }
};

} // namespace

TEST_F(Scene, EveryResidentIsAFigureAtItsDeskOverTheRoom)
{
    ASSERT_EQ(scene->figures().size(), 4);
    EXPECT_EQ(pluck(scene->figures(), &ResidentFigure::name),
              (QList<QString>{"Tu", "Arquiteto", "Recursos Humanos", "Marketing"}));
    for (ResidentFigure *f : scene->figures()) {
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(f->seated());
        EXPECT_EQ(f->toolTip(), Kit::plainToolTip(f->name() + QStringLiteral(" · À secretária")));
        // Desks turned 0: seated at them, the figures face away.
        EXPECT_TRUE(f->facingAway());
        EXPECT_TRUE(scene->rect().contains(f->geometry())) << f->name().toStdString();
    }
    EXPECT_EQ(scene->figure(QStringLiteral("Marketing"))->look().outfit, QStringLiteral("Azul"));
    EXPECT_TRUE(scene->room()->hideResidents());
    EXPECT_FALSE(scene->room()->editing());
    EXPECT_EQ(scene->room()->plan(), *world.studio);
}

TEST_F(Scene, AClickOnAFigureNamesItAndWalksNobody)
{
    ResidentFigure *hr = scene->figure(QStringLiteral("Recursos Humanos"));
    const QPointF onTag = hr->tagRect().center();
    clickAt(hr, onTag);
    drive::click(scene->figure(QStringLiteral("Tu")));
    EXPECT_EQ(clicked, (QList<QString>{"Recursos Humanos", "Tu"}));
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->cell, GridCell(2, 3));
    EXPECT_TRUE(life.resident(QStringLiteral("Tu"))->route.isEmpty());
}

TEST_F(Scene, AFloorClickWalksTheUserThereOneCellPerBeat)
{
    // The corridor at (5, 5), clear of every figure.
    const QPointF spot = cellSpot(5, 5);
    ASSERT_EQ(under(spot), scene.get());
    clickScene(spot);
    const Resident *me = life.resident(QStringLiteral("Tu"));
    ASSERT_FALSE(me->route.isEmpty());
    EXPECT_EQ(me->route.last(), GridCell(5, 5));
    EXPECT_EQ(me->status, QStringLiteral("A caminhar"));
    EXPECT_EQ(scene->figure(QStringLiteral("Tu"))->status(), QStringLiteral("A caminhar"));
    EXPECT_FALSE(scene->figure(QStringLiteral("Tu"))->seated());
    for (int beat = 0; beat < 10 && !life.resident(QStringLiteral("Tu"))->route.isEmpty(); ++beat)
        scene->beat();
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->cell, GridCell(5, 5));
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->status, QStringLiteral("A observar"));
    EXPECT_EQ(scene->figure(QStringLiteral("Tu"))->cell(), GridCell(5, 5));
    EXPECT_TRUE(clicked.isEmpty());

    // Beside the plan: nobody moves, the notice says why.
    clickScene(QPointF(8, scene->height() - 8));
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->cell, GridCell(5, 5));
    EXPECT_EQ(life.notice(), QStringLiteral("Não há passagem livre até esse ponto. Verifica portas e mobiliário."));
}

TEST_F(Scene, TheBeatRunsOnlyWhileTheSceneIsShown)
{
    EXPECT_TRUE(scene->beating());
    // A walk started, then left to the timer.
    life.move(QStringLiteral("Tu"), GridCell(2, 6), QStringLiteral("A observar"), world);
    drive::until([&] { return life.resident(QStringLiteral("Tu"))->route.isEmpty(); }, 5000, "the walk to end");
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->cell, GridCell(2, 6));

    scene->hide();
    EXPECT_FALSE(scene->beating());
    scene->show();
    EXPECT_TRUE(scene->beating());
}

TEST_F(Scene, TheLowWallsSwitchSetsTheRoomsWallHeight)
{
    QCheckBox *low = scene->lowWallsSwitch();
    EXPECT_EQ(low->text(), QStringLiteral("Paredes baixas"));
    EXPECT_TRUE(low->isChecked());
    EXPECT_EQ(scene->room()->wallHeight(), 0.55);
    drive::click(low);
    EXPECT_FALSE(scene->lowWalls());
    EXPECT_EQ(scene->room()->wallHeight(), 2.1);
    // The switch takes its own clicks: the user did not walk.
    EXPECT_TRUE(life.resident(QStringLiteral("Tu"))->route.isEmpty());
    // It lies in the top right corner, over everything.
    EXPECT_EQ(low->geometry().right(), scene->width() - 13);
    EXPECT_EQ(low->geometry().top(), 12);
}

TEST_F(Scene, NearerFiguresStackOverFartherOnes)
{
    // Everyone in the corridor, one cell apart on a diagonal line of sight.
    life.move(QStringLiteral("Arquiteto"), GridCell(8, 5), QStringLiteral("Aqui"), world);
    life.move(QStringLiteral("Recursos Humanos"), GridCell(9, 5), QStringLiteral("Aqui"), world);
    for (int beat = 0; beat < 30; ++beat)
        scene->beat();
    const QObjectList order = scene->children();
    const auto index = [&](const QString &name) { return order.indexOf(scene->figure(name)); };
    EXPECT_LT(index(QStringLiteral("Arquiteto")), index(QStringLiteral("Recursos Humanos")));
    EXPECT_LT(index(QStringLiteral("Tu")), index(QStringLiteral("Marketing")));
    EXPECT_LT(index(QStringLiteral("Marketing")), order.indexOf(scene->lowWallsSwitch()));
}

TEST_F(Scene, NameTagsOfFiguresStandingCloseDoNotCoverEachOther)
{
    // Three in the corridor side by side: each tag is readable whole.
    life.move(QStringLiteral("Arquiteto"), GridCell(8, 5), QStringLiteral("Aqui"), world);
    life.move(QStringLiteral("Recursos Humanos"), GridCell(9, 5), QStringLiteral("Aqui"), world);
    life.move(QStringLiteral("Marketing"), GridCell(9, 6), QStringLiteral("Aqui"), world);
    for (int beat = 0; beat < 30; ++beat)
        scene->beat();
    drive::runFor(3 * LivingScene::stepMs);
    const auto tag = [](const ResidentFigure *f) { return f->tagRect().translated(f->pos()); };
    const QList<ResidentFigure *> figures = scene->figures();
    for (qsizetype i = 0; i < figures.size(); ++i)
        for (qsizetype j = i + 1; j < figures.size(); ++j)
            EXPECT_FALSE(tag(figures[i]).intersects(tag(figures[j])))
                << figures[i]->name().toStdString() << " / " << figures[j]->name().toStdString();
    // The front one keeps its place under its figure.
    const ResidentFigure *front = *std::max_element(figures.begin(), figures.end(), [](auto *a, auto *b) {
        return a->naturalTag().bottom() < b->naturalTag().bottom();
    });
    EXPECT_DOUBLE_EQ(front->tagRect().top(), front->naturalTag().translated(-front->pos()).top());
}

namespace {
// Where the scene's widgets are painted, in the scene's coordinates.
struct PaintLog : QObject {
    QWidget *scene;
    QWidget *room;
    QRegion painted, roomPainted;

    PaintLog(QWidget *scene, QWidget *room) : scene(scene), room(room)
    {
        scene->installEventFilter(this);
        for (QWidget *w : every(scene))
            w->installEventFilter(this);
    }
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *w = static_cast<QWidget *>(object);
            const QRegion at = static_cast<QPaintEvent *>(event)->region().translated(w->mapTo(scene, QPoint(0, 0)));
            painted += at;
            if (w == room)
                roomPainted += at;
        }
        return false;
    }
};

qint64 area(const QRegion &region)
{
    qint64 sum = 0;
    for (const QRect &r : region)
        sum += qint64(r.width()) * r.height();
    return sum;
}
} // namespace

TEST_F(Scene, AClockTickRepaintsOnlyWhatMoved)
{
    AnimationClock *clock = scene->room()->clock();
    clock->setReduceMotion(false);
    double seconds = 100;
    clock->setTimeSource([&] { return seconds; });
    Q_EMIT clock->tick();
    drive::settle();

    PaintLog log(scene.get(), scene->room());
    // The same moment again: nothing moved, nothing is painted.
    Q_EMIT clock->tick();
    drive::settle();
    EXPECT_TRUE(log.painted.isEmpty());

    // A moment later the seated figures type and the plants lean: only
    // their places are painted again.
    seconds = 100.3;
    Q_EMIT clock->tick();
    drive::settle();
    QRegion moving;
    for (ResidentFigure *f : scene->figures())
        moving += f->geometry();
    for (const PlacedPiece &piece : placePieces(scene->room()->plan(), scene->room()->projection()))
        if (piece.object.kind == Furnishing::plant)
            moving += piece.frame.adjusted(-2, -2, 2, 2).toAlignedRect();
    EXPECT_FALSE(log.painted.isEmpty());
    EXPECT_TRUE((log.painted - moving).isEmpty());
    EXPECT_LT(area(log.roomPainted), area(QRegion(scene->rect())) / 5);
}

// Painted piece by piece over many ticks and steps, the window shows what
// one whole repaint of the scene shows.
TEST_F(Scene, WhatTheScreenShowsIsTheWholePicture)
{
    AnimationClock *clock = scene->room()->clock();
    clock->setReduceMotion(false);
    double seconds = 200;
    clock->setTimeSource([&] { return seconds; });
    life.move(QStringLiteral("Tu"), GridCell(5, 5), QStringLiteral("A observar"), world);
    life.move(QStringLiteral("Arquiteto"), GridCell(7, 9), QStringLiteral("Em pausa"), world);
    for (int beat = 0; beat < 12; ++beat) {
        scene->beat();
        seconds += 0.07;
        Q_EMIT clock->tick();
        drive::settle();
    }
    drive::runFor(400); // the last step's slide
    for (int tick = 0; tick < 5; ++tick) {
        seconds += 0.13;
        Q_EMIT clock->tick();
        drive::settle();
    }
    ASSERT_EQ(life.resident(QStringLiteral("Tu"))->cell, GridCell(5, 5));
    const QImage shown = scene->screen()->grabWindow(scene->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(shown.isNull());
    const QImage whole = scene->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), whole.size());
    EXPECT_TRUE(shown == whole);
}

TEST_F(Scene, TheClockAndTheBeatRestWhileNothingMoves)
{
    AnimationClock *clock = scene->room()->clock();
    clock->setReduceMotion(false);
    // Everyone seated on a pinned clock: the beat waits for the first idle
    // decision, the Architect's, 27 s after the reset; the figures type.
    EXPECT_EQ(scene->nextBeatMs(), 27001);
    EXPECT_TRUE(clock->running());
    clock->setReduceMotion(true);
    EXPECT_FALSE(clock->running());
    clock->setReduceMotion(false);

    // A walk asked for: beats at their pace until it ends.
    clickScene(cellSpot(5, 5));
    EXPECT_EQ(scene->nextBeatMs(), 320);
    for (int beat = 0; beat < 20 && !life.resident(QStringLiteral("Tu"))->route.isEmpty(); ++beat)
        scene->beat();
    EXPECT_EQ(scene->nextBeatMs(), 27001);

    // Hidden, nothing runs; shown again, both pick up.
    scene->hide();
    EXPECT_FALSE(scene->beating());
    EXPECT_FALSE(clock->running());
    scene->show();
    EXPECT_TRUE(clock->running());
    EXPECT_EQ(scene->nextBeatMs(), 27001);

    // A run that starts wakes the beat at once: the agent shows it.
    AgentRun run(newId(), world.bots.first().id, QStringLiteral("modelo"), Instant{0});
    world.work = WorkspaceData();
    world.work->runs = QList<AgentRun>{run};
    scene->setWorld(world);
    EXPECT_EQ(scene->nextBeatMs(), 320);
    scene->beat();
    EXPECT_EQ(scene->figure(QStringLiteral("Marketing"))->status(), QStringLiteral("A preparar proposta com IA"));
    EXPECT_EQ(scene->nextBeatMs(), 27001);
}

// Pictures of the standard office for a person to look at, written to
// $OMBREL_GALLERY_DIR when it is set: everyone at their desks, a meeting
// behind high walls, and an agent preparing a proposal.
TEST_F(Scene, Gallery)
{
    const QString folder = qEnvironmentVariable("OMBREL_GALLERY_DIR");
    const auto save = [&](const QString &name) {
        const QImage image = scene->grab().toImage();
        ASSERT_FALSE(image.isNull());
        if (!folder.isEmpty()) {
            EXPECT_TRUE(image.save(folder + QStringLiteral("/living-") + name + QStringLiteral(".png")));
        }
    };
    const auto settle = [&] {
        for (int beat = 0; beat < 40; ++beat)
            scene->beat();
        drive::settle();
        drive::runFor(400); // the last step's slide
    };
    save(QStringLiteral("desks"));

    life.meeting(world);
    drive::click(scene->lowWallsSwitch());
    settle();
    EXPECT_EQ(life.resident(QStringLiteral("Recursos Humanos"))->status, QStringLiteral("Em reunião"));
    save(QStringLiteral("meeting"));

    AgentRun run(newId(), world.bots.first().id, QStringLiteral("modelo"), Instant{0});
    world.work = WorkspaceData();
    world.work->runs = QList<AgentRun>{run};
    scene->setWorld(world);
    drive::click(scene->lowWallsSwitch());
    settle();
    EXPECT_EQ(scene->figure(QStringLiteral("Marketing"))->status(), QStringLiteral("A preparar proposta com IA"));
    save(QStringLiteral("run"));
}
