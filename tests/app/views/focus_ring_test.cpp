// The focus ring of every kind of control, rendered offscreen with and
// without the keyboard on it: the ring shows only with the keyboard, and
// wherever it lies one of its colours stands at least 3:1 from what it
// covers (the control's fill or the window behind it).
#include "need.h"
#include "testing.h"
#include "drive.h"
#include "seeded_office.h"

#include "architect/views/floor_plan_view.h"
#include "calendar/views/day_cells.h"
#include "dashboard/views/task_card.h"
#include "finance/views/finance_chart.h"
#include "office/office_layout.h"
#include "office/office_life.h"
#include "office/views/living_office.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/priority_badge.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <cmath>
#include <functional>
#include <memory>

namespace {

// Measures focus rings by comparing two renderings of the same region, one without focus and one
// with it. measure() counts the pixels that turned into the focus colour and uses the luminance
// and contrast helpers to judge them against what they replaced. The first test runs it over a
// table of controls, each in a window of its own, and then over a figure of the living office. The
// later tests pass rows of the seeded program window through expectRings(). Windows must be shown,
// active and settled before measuring, as focus and geometry depend on it.
double luminance(const QColor &c)
{
    // Undoes the sRGB curve, which is linear near black and a power above that: a channel of 0.5
    // becomes about 0.214.
    const auto channel = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// The WCAG contrast ratio. The lighter colour goes on top whatever the argument order, so results
// run from 1 for equal colours to 1.05 / 0.05 = 21 for white on black.
double contrast(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

struct Ring {
    int band = 0;       // pixels of the focus colour the keyboard brought
    int weak = 0;       // of them, those where neither colour of the ring stands 3:1 from what it covers
    // Starts above the highest possible ratio, 21, so the first ring pixel replaces it; 99 in a
    // failure message means no ring pixel was found.
    double worst = 99;  // the lowest such contrast met
    int unfocused = 0;  // pixels of the focus colour without the keyboard
};

// Compares the same region of `window` rendered with and without the keyboard on `w`.
// Saves the ringed picture as `<name>.png` when OMBREL_SHOT_DIR names a folder.
Ring measure(QWidget *window, QWidget *w, const QRect &region, const QString &name)
{
    // The control may already hold the focus, which would put the ring in the bare picture too.
    w->clearFocus();
    drive::settle();
    const QImage bare = window->grab(region).toImage();
    // The reason reaches the control's focus event, where it can tell Tab from a mouse click;
    // another reason might bring no ring.
    w->setFocus(Qt::TabFocusReason);
    drive::settle();
    EXPECT_TRUE(w->hasFocus());
    const QImage ringed = window->grab(region).toImage();
    // Has to happen before the focus is cleared below. The saved picture takes 12 more pixels on
    // each side than the measured region, to show the surroundings.
    if (const QString shots = qEnvironmentVariable("OMBREL_SHOT_DIR"); !shots.isEmpty())
        window->grab(region.adjusted(-12, -12, 12, 12)).save(shots + QStringLiteral("/focus-") + name + QStringLiteral(".png"));
    w->clearFocus();
    drive::settle();

    const QColor focus = Kit::color(Kit::Color::focus), dark = Kit::color(Kit::Color::onAccent);
    Ring r;
    for (int y = 0; y < ringed.height(); ++y)
        for (int x = 0; x < ringed.width(); ++x) {
            const QColor before = bare.pixelColor(x, y), after = ringed.pixelColor(x, y);
            if (before.rgb() == focus.rgb())
                ++r.unfocused;
            // Only an exact match that was not there before counts as ring. Blended edge pixels
            // are left out, and so are pixels that had the focus colour all along, which went into
            // unfocused.
            if (after.rgb() != focus.rgb() || before.rgb() == focus.rgb())
                continue;
            ++r.band;
            // One of the two colours is enough. If the focus colour stands 1.5:1 from the covered
            // pixel and the dark one 6:1, best is 6 and the pixel is not weak.
            const double best = std::max(contrast(focus, before), contrast(dark, before));
            r.worst = std::min(r.worst, best);
            if (best < 3)
                ++r.weak;
        }
    return r;
}

// One row of the table. make returns the widget that takes the focus, which may sit deeper than a
// direct child of box; part defaults to the whole of that widget.
struct Case {
    const char *what;
    // Makes the control inside `box`.
    std::function<QWidget *(QWidget *box)> make;
    // The part of it that takes the ring, in its own coordinates, once laid out.
    std::function<QRect(QWidget *)> part = [](QWidget *w) { return w->rect(); };
};

} // namespace

TEST(FocusRing, EveryControlShowsAVisibleRingOnlyWithTheKeyboard)
{
    FixedClock clock{Instant{5000}};
    // The clock stands still and this function always answers 0, so neither brings variation
    // between runs.
    OfficeLife life{clock, [](qsizetype) { return qsizetype(0); }};
    World world;
    OfficeLayout::install(world);
    life.reset(world);
    QTemporaryDir dir;
    Store store(Store::Options{dir.path(), &clock});
    drive::follow(store);
    // Kept in a variable because the part function below finds the card's rectangle by this task's
    // id.
    const WorkTask card(QStringLiteral("Rever o briefing"));
    ASSERT_TRUE(updated(store, [&](WorkspaceData &d) { d.tasks = {card}; }));

    const QList<Case> cases = {
        {"cartão do quadro",
         [&](QWidget *box) {
             // The widget holding the cards takes the focus, but the ring belongs to the card
             // inside it, hence the separate part function for this case.
             auto *cards = new TaskCards(store, clock, TaskCards::Mode::board, box);
             cards->setTasks(store.world().workspace().tasks);
             cards->setFixedSize(300, 220);
             return cards;
         },
         [&](QWidget *cards) { return static_cast<TaskCards *>(cards)->partRect(card.id, TaskCards::Part::card); }},
        {"botão", [](QWidget *box) { auto *b = Kit::button(QStringLiteral("Guardar"), QStringLiteral("b"), box); return b; }},
        {"campo", [](QWidget *box) { auto *b = new Kit::TextField(QStringLiteral("Nome"), QStringLiteral("f"), box); return b; }},
        {"texto", [](QWidget *box) { auto *b = new Kit::TextArea(QStringLiteral("Notas"), QStringLiteral("t"), box); b->setFixedHeight(80); return b; }},
        {"lista", [](QWidget *box) { auto *b = new QComboBox(box); b->addItem(QStringLiteral("Alta")); return b; }},
        {"caixa", [](QWidget *box) { auto *b = new QCheckBox(QStringLiteral("Dia inteiro"), box); return b; }},
        {"interruptor", [](QWidget *box) { auto *b = new Kit::ToggleButton(QStringLiteral("Ativo"), QStringLiteral("s"), box); return b; }},
        {"abrir", [](QWidget *box) { auto *b = new Kit::Disclosure(QStringLiteral("Tarefas"), QStringLiteral("d"), box); return b; }},
        {"segmento escolhido",
         [](QWidget *box) {
             auto *s = new Kit::Segmented(QStringLiteral("Vista"), QStringLiteral("v"),
                                          {{QStringLiteral("Mês"), QStringLiteral("m")}, {QStringLiteral("Semana"), QStringLiteral("w")}}, box);
             s->setCurrent(0);
             // Returns the chosen button itself, so the ring is measured over the chosen segment's
             // fill; the loop further down climbs to the row for the layout.
             auto *chosen = need<QPushButton>(s, QStringLiteral("m"));
             return chosen;
         }},
        {"linha da barra lateral escolhida",
         [](QWidget *box) {
             auto *row = Kit::RowButton::withFace(QStringLiteral("section:Hoje"), QStringLiteral("Hoje"), box);
             auto *line = new QHBoxLayout(row);
             line->setContentsMargins(9, 11, 9, 11);
             line->addWidget(Kit::plainLabel(QStringLiteral("Hoje"), Kit::TextStyle::callout, row));
             QColor fill = Kit::color(Kit::Color::accent);
             // 41 of 255 is about 16% opacity, so the ring covers a blend of accent and window.
             // The contrast is taken from rendered pixels and therefore sees that blend.
             fill.setAlpha(41);
             row->setFill(fill, 9);
             row->setMinimumSize(180, 40);
             return row;
         }},
        {"linha com prioridade",
         [](QWidget *box) {
             auto *row = Kit::RowButton::withFace(QStringLiteral("r"), QStringLiteral("Enviar"), box);
             auto *line = new QHBoxLayout(row);
             line->addWidget(Kit::plainLabel(QStringLiteral("Enviar proposta"), Kit::TextStyle::body, row));
             line->addWidget(new PriorityBadge(WorkPriority::high, row));
             row->setMinimumSize(220, 32);
             return row;
         }},
        {"dia",
         [](QWidget *box) {
             CalendarScreen::DayCell cell;
             cell.day = Days::local(2026, 1, 7);
             cell.label = QStringLiteral("7");
             cell.selected = true;
             auto *d = new DayCellButton(cell, box);
             d->setFixedSize(120, 90);
             return d;
         }},
        {"gráfico",
         [](QWidget *box) {
             auto *chart = new FinanceChart({}, 2026, box);
             chart->setFixedWidth(320);
             // The focus goes to a view inside the chart, so that view is measured, not the chart
             // around it.
             return need<QWidget>(chart, QStringLiteral("financeChartView"));
         }},
        {"célula da planta",
         [](QWidget *box) {
             auto *plan = new FloorPlanView(box);
             plan->setFixedSize(240, 240);
             Studio studio(6, 6);
             studio.zones = QList<RoomZone>{RoomZone(QStringLiteral("Sala"), QString(), 0, 0, 3, 3)};
             plan->setPlan(studio, std::nullopt);
             plan->setCurrent(1, 1);
             return plan;
         },
         [](QWidget *plan) {
             // Rounds the cell out to whole pixels and widens it by 4 on each side to take in a
             // ring drawn around it. This also raises the pixel count asked for: a 40 by 40 cell
             // would be held to 2 * (48 + 48) = 192.
             return static_cast<FloorPlanView *>(plan)->cellRect(1, 1).toAlignedRect().adjusted(-4, -4, 4, 4);
         }},
    };

    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        window.setObjectName(QStringLiteral("window"));
        auto *stack = new QVBoxLayout(&window);
        stack->setContentsMargins(16, 16, 16, 16);
        auto *box = new QWidget(&window);
        auto *inner = new QVBoxLayout(box);
        QWidget *w = c.make(box);
        QWidget *made = w; // the control, or what holds it (a segment's row)
        // The layout needs the direct child of box. For the segment this climbs from the button to
        // its row; for a control made straight in box it does not move. Whatever make returns must
        // descend from box, or the climb runs past the top.
        while (made->parentWidget() != box)
            made = made->parentWidget();
        inner->addWidget(made);
        stack->addWidget(box);
        window.resize(360, 300);
        window.show();
        // A widget has the keyboard focus only in an active window, and measure() expects
        // hasFocus() to hold.
        drive::activate(&window);
        drive::settle();

        // Asked for only after settling, since the layout has given the control its final size by
        // then.
        const QRect part = c.part(w);
        ASSERT_FALSE(part.isEmpty());
        // Leaves 3 pixels on each side for a ring drawn outside the control: a part of 100 by 30
        // gives a region of 106 by 36.
        const QRect region(w->mapTo(&window, part.topLeft()) - QPoint(3, 3), part.size() + QSize(6, 6));
        const Ring r = measure(&window, w, region, QString::fromUtf8(c.what));
        // At least as many pixels as a line one pixel thick round the part: 100 by 30 needs 260.
        EXPECT_GE(r.band, 2 * (part.width() + part.height())) << "no ring to see";
        EXPECT_EQ(r.unfocused, 0) << "a ring without the keyboard";
        // Tolerates one weak pixel in fifty, by integer division: a band of 520 allows 10, and one
        // under 50 allows none.
        EXPECT_LE(r.weak, r.band / 50) << "worst contrast " << r.worst;
    }

    // A figure of the living office, reached by Tab.
    LivingOffice office(life, [](const QString &) {});
    // The same world that life was reset with above, not the store's.
    office.setWorld(world);
    office.resize(1000, 640);
    office.show();
    drive::activate(&office);
    drive::settle();
    ASSERT_FALSE(office.figures().isEmpty());
    ResidentFigure *figure = office.figures().first();
    const Ring r = measure(&office, figure, figure->geometry().adjusted(-3, -3, 3, 3), QStringLiteral("figura"));
    EXPECT_GE(r.band, 2 * (figure->width() + figure->height())) << "the figure shows no ring";
    EXPECT_EQ(r.unfocused, 0);
    EXPECT_LE(r.weak, r.band / 50) << "worst contrast " << r.worst;
}

namespace {

// The ring of each row, with the keyboard on it where it stands in the
// program's window.
void expectRings(seeded::Office &office, const QList<QWidget *> &rows)
{
    for (QWidget *row : rows) {
        SCOPED_TRACE(row->objectName().toStdString());
        // Focus comes before the region is worked out, because it may scroll the row into view,
        // and a position taken earlier would then point at the wrong pixels.
        row->setFocus(Qt::TabFocusReason);
        seeded::Office::settle();
        QWidget *window = office.window.get();
        const QRect region(row->mapTo(window, QPoint(0, 0)) - QPoint(3, 3), row->size() + QSize(6, 6));
        const Ring r = measure(window, row, region, QStringLiteral("row-") + row->objectName());
        EXPECT_GE(r.band, 2 * (row->width() + row->height())) << "no ring to see";
        EXPECT_EQ(r.unfocused, 0) << "a ring without the keyboard";
        EXPECT_LE(r.weak, r.band / 50) << "worst contrast " << r.worst;
    }
}

} // namespace

// The rows of today's briefing that take the keyboard: an appointment and a
// proposed priority.
TEST(FocusRing, TodaysRowsShowTheRingWithTheKeyboard)
{
    seeded::Office office;
    office.openSection(SectionId::today);
    expectRings(office, {office.find(QStringLiteral("upcoming:0")), office.find(QStringLiteral("priority:0"))});
}

// The rows of the agenda that take the keyboard, in the program's window: a
// deadline of the chosen day and a task to book time for.
TEST(FocusRing, TheAgendasRowsShowTheRingWithTheKeyboard)
{
    seeded::Office office;
    office.openSection(SectionId::agenda);
    // The day has to be chosen first, as the deadline row looked up below belongs to it.
    for (DayCellButton *cell : office.window->findChildren<DayCellButton *>())
        if (cell->day() == Days::local(2026, 4, 17))
            drive::click(cell);
    seeded::Office::settle();
    // Opens the task list so that its rows become visible; the search below skips hidden ones.
    drive::click(office.find<QWidget>(QStringLiteral("tasksDisclosure")));
    seeded::Office::settle();

    QList<QWidget *> rows;
    for (const QString &name : {QStringLiteral("deadlineRow"), QStringLiteral("taskRow")}) {
        QWidget *row = nullptr;
        // Several widgets can share the object name, so this takes the first visible one whose
        // accessible name mentions the seeded task.
        for (QWidget *w : office.window->findChildren<QWidget *>(name))
            if (!row && w->isVisible() &&
                QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).contains(QStringLiteral("Sessão fotográfica")))
                row = w;
        // Stops here when no row matched, so expectRings() is never handed a null widget.
        ASSERT_TRUE(row) << name.toStdString();
        rows << row;
    }
    expectRings(office, rows);
}
