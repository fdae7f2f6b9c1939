// The agenda in the program's window as it opens (1050 × 720, its minimum)
// and on a full-HD screen, with titles long enough to break a layout that
// sizes itself by its texts.
#include "testing.h"
#include "drive.h"

#include "agents/services/runner.h"
#include "app/views/content_view.h"
#include "app/views/main_window.h"
#include "calendar/views/calendar_view.h"
#include "calendar/views/day_cells.h"
#include "platform/memory_calendar_store.h"
#include "calendar/services/bridge.h"
#include "core/date_text.h"
#include "ui/kit.h"
#include "world/store.h"
#include "writes.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <memory>

namespace {

// 300 characters each: one made of words, one that never breaks.
const QString wordyTitle = QStringLiteral("Reunião de planeamento trimestral ").repeated(9).left(300);
const QString unbrokenTitle = QStringLiteral("Planeamento").repeated(28).left(300);

struct OpeningSize : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 1, 7, 10)};
    std::unique_ptr<Store> store;
    AgentRunner runner;
    MemoryCalendarStore desktop;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        calendar = std::make_unique<CalendarBridge>(desktop, clock);
        committed(*store, [](World &w) { w.onboardingComplete = true; });
        // Both titles on the day that opens selected, the 7th, and the
        // wordy one again on the 8th; a task with the long title due on the 7th.
        updated(*store, [](WorkspaceData &d) {
            for (const auto &[title, day] : {std::pair(wordyTitle, 7), std::pair(unbrokenTitle, 7), std::pair(wordyTitle, 8)}) {
                WorkEvent e(title, Days::local(2026, 1, day, 11));
                e.endDate = Days::local(2026, 1, day, 12);
                d.events.append(e);
            }
            WorkTask t(unbrokenTitle);
            t.due = Days::local(2026, 1, 7, 18);
            d.tasks.append(t);
            // The 9th, in the same week, fuller than the rest of its row:
            // two items, "+1" and a deadline line.
            for (int hour : {9, 13, 16}) {
                WorkEvent e(QStringLiteral("Visita"), Days::local(2026, 1, 9, hour));
                e.endDate = Days::local(2026, 1, 9, hour + 1);
                d.events.append(e);
            }
            WorkTask due(QStringLiteral("Entregar"));
            due.due = Days::local(2026, 1, 9, 18);
            d.tasks.append(due);
        });
    }
    void TearDown() override
    {
        window.reset();
        drive::settle();
    }
    CalendarView *openAgenda(QSize size)
    {
        window = std::make_unique<MainWindow>(Services{*store, store->clock(), runner, *calendar});
        window->resize(size);
        window->show();
        drive::settle();
        window->content()->openSection(SectionId::agenda);
        drive::settle();
        return need<CalendarView>(window, QString());
    }
    void choose(const QString &mode)
    {
        drive::click(need(window, QStringLiteral("mode") + mode));
        drive::settle();
    }
    // Where `w` is in the window.
    QRect inWindow(const QWidget *w) const { return QRect(w->mapTo(window.get(), QPoint(0, 0)), w->size()); }
    // `w` lies whole across the window's width, and no scroll area on the
    // way up has to scroll sideways to show it.
    void expectReachable(const QWidget *w, const char *what) const
    {
        const QRect r = inWindow(w);
        EXPECT_GE(r.left(), 0) << what;
        EXPECT_LE(r.right(), window->width() - 1) << what << " ends at " << r.right();
        for (const QWidget *up = w; up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<const QScrollArea *>(up)) {
                EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << what << " needs scrolling sideways";
            }
        }
    }
    void shoot(const QString &name) const
    {
        const QByteArray folder = qgetenv("OMBREL_SHOTS");
        if (!folder.isEmpty())
            window->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }
    QList<QWidget *> cells() const { return every(window.get(), QStringLiteral("dayCell")); }
};

} // namespace

TEST_F(OpeningSize, TheGridsSevenColumnsAreEqualAndFitTheWindowWhateverTheTitles)
{
    for (const QSize size : {QSize(1050, 720), QSize(1920, 1080)}) {
        openAgenda(size);
        for (const QString &mode : {QStringLiteral("Mês"), QStringLiteral("Semana")}) {
            const QString where = QStringLiteral("%1 at %2×%3").arg(mode).arg(size.width()).arg(size.height());
            SCOPED_TRACE(where.toStdString());
            choose(mode);
            const QList<QWidget *> all = cells();
            ASSERT_EQ(all.size(), mode == QStringLiteral("Mês") ? 42 : 7) << "dayCell";
            for (int row = 0; row < all.size() / 7; ++row) {
                int narrowest = INT_MAX, widest = 0;
                for (int col = 0; col < 7; ++col) {
                    QWidget *cell = all.at(row * 7 + col);
                    narrowest = std::min(narrowest, cell->width());
                    widest = std::max(widest, cell->width());
                    if (col > 0) { // left to right, in order
                        EXPECT_GT(inWindow(cell).left(), inWindow(all.at(row * 7 + col - 1)).right());
                        // The whole row high, whatever each day holds (the
                        // 9th holds more than its neighbours), so every
                        // date stands on one line at the top.
                        EXPECT_EQ(inWindow(cell).top(), inWindow(all.at(row * 7)).top()) << "row " << row << " col " << col;
                        EXPECT_EQ(cell->height(), all.at(row * 7)->height()) << "row " << row << " col " << col;
                    }
                }
                EXPECT_LE(widest - narrowest, 1) << "row " << row;
            }
            expectReachable(all.at(6), "Sunday");
            expectReachable(need(window, QStringLiteral("modePicker")), "Dia / Semana / Mês");
            expectReachable(need(window, QStringLiteral("linkedCalendars")), "Calendários ligados");
            for (QWidget *open : every(window.get(), QStringLiteral("openItem")))
                expectReachable(open, "Abrir");
            // The long titles are cut, not wrapped on and on: one line in a
            // month, two in a week, whatever the width.
            const bool week = mode == QStringLiteral("Semana");
            int titles = 0;
            for (DayCellButton *cell : needAll<DayCellButton>(window.get(), {})) {
                const QList<QStringList> drawn = cell->drawnTexts();
                // The day, then per item its time (in a week) and its title.
                for (qsizetype i = 0; i < cell->cell().shown.size(); ++i, ++titles) {
                    const QStringList &title = drawn.value(week ? 2 + 2 * i : 1 + i);
                    EXPECT_GE(title.size(), 1);
                    EXPECT_LE(title.size(), week ? 2 : 1) << title.join(u' ').left(20).toStdString();
                }
            }
            EXPECT_GE(titles, 3);
            shoot(QStringLiteral("calendar-%1-%2.png").arg(mode == QStringLiteral("Mês") ? "month" : "week").arg(size.width()));
        }
        choose(QStringLiteral("Dia"));
        EXPECT_TRUE(cells().isEmpty());
        const QList<QWidget *> opens = needAll(window.get(), QStringLiteral("openItem"));
        EXPECT_EQ(opens.size(), 2) << "openItem";
        for (QWidget *open : opens)
            expectReachable(open, "Abrir of the day");
        expectReachable(need(window, QStringLiteral("deadlineRow")), "the deadline");
        // The whole title is there for whoever reads it.
        QStringList titles;
        for (QLabel *l : needAll<QLabel>(window.get(), QStringLiteral("detailTitle")))
            titles << l->text();
        EXPECT_EQ(titles, (QStringList{wordyTitle, unbrokenTitle}));
        shoot(QStringLiteral("calendar-day-%1.png").arg(size.width()));
        window.reset();
        drive::settle();
    }
}

// However narrow the agenda (a laptop's screen with larger text), its header
// is no wider: the period's title goes above the controls, and where the
// controls lack the room for one line, the view's own go under the
// navigation.
TEST_F(OpeningSize, ANarrowAgendaPutsItsHeaderOnMoreLinesRatherThanWidening)
{
    CalendarView view(*store, *calendar, clock);
    view.resize(1200, 800);
    view.show();
    drive::settle();
    int controls = 0;
    for (const char *name : {"previousPeriod", "todayButton", "nextPeriod", "modePicker", "linkedCalendars"})
        controls += need(&view, QString::fromLatin1(name))->sizeHint().width();
    // Narrower than the controls on one line, wider than each group of them.
    const QMargins margins = view.layout()->contentsMargins();
    const int width = controls + margins.left() + margins.right() - 10;
    EXPECT_LE(view.minimumSizeHint().width(), width);
    view.resize(width, 800);
    drive::settle();
    QWidget *linked = need(&view, QStringLiteral("linkedCalendars"));
    QWidget *today = need(&view, QStringLiteral("todayButton"));
    EXPECT_LE(linked->mapTo(&view, QPoint(linked->width(), 0)).x(), width - margins.right());
    EXPECT_GE(linked->mapTo(&view, QPoint(0, 0)).y(), today->mapTo(&view, QPoint(0, today->height())).y());
    QWidget *title = need(&view, QStringLiteral("periodTitle"));
    EXPECT_LE(title->mapTo(&view, QPoint(0, title->height())).y(), today->mapTo(&view, QPoint(0, 0)).y());
}

// The grid is one Tab stop, at the chosen day, as a row of segments is:
// the arrows choose the day beside, past the grid's edge too (the grid then
// moves to the week or month that holds it), and a reader hears each day as
// a radio button of the period's group, checked while chosen.
TEST_F(OpeningSize, TheGridIsOneTabStopWhoseArrowsChooseTheDayBesideEvenPastItsEdge)
{
    CalendarView *view = openAgenda(QSize(1050, 720));
    const auto selected = [&] { return Days::localDate(view->state().selectedDate); };
    const auto focusedDay = [] {
        QWidget *w = QApplication::focusWidget();
        return w && w->objectName() == QStringLiteral("dayCell") ? w->property("day").toDate() : QDate();
    };
    const auto title = [&] { return need<QLabel>(window, QStringLiteral("periodTitle"))->text(); };

    // Tab from the control before the grid lands on the chosen day, and the
    // next Tab leaves the grid.
    QWidget *linked = need(window, QStringLiteral("linkedCalendars"));
    drive::activate(linked);
    linked->setFocus(Qt::TabFocusReason);
    drive::key(linked, Qt::Key_Tab);
    EXPECT_EQ(focusedDay(), QDate(2026, 1, 7));
    drive::key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedDay(), QDate()) << "Tab stays in the grid";
    drive::key(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(focusedDay(), QDate(2026, 1, 7));

    const struct {
        int key;
        QDate lands;
        QString title;
    } moves[] = {
        {Qt::Key_Right, QDate(2026, 1, 8), QStringLiteral("janeiro de 2026")},
        {Qt::Key_Down, QDate(2026, 1, 15), QStringLiteral("janeiro de 2026")},
        {Qt::Key_Left, QDate(2026, 1, 14), QStringLiteral("janeiro de 2026")},
        {Qt::Key_Up, QDate(2026, 1, 7), QStringLiteral("janeiro de 2026")},
        {Qt::Key_Down, QDate(2026, 1, 14), QStringLiteral("janeiro de 2026")},
        {Qt::Key_Down, QDate(2026, 1, 21), QStringLiteral("janeiro de 2026")},
        {Qt::Key_Down, QDate(2026, 1, 28), QStringLiteral("janeiro de 2026")},
        // The grid's last row, days of February in January's grid.
        {Qt::Key_Down, QDate(2026, 2, 4), QStringLiteral("janeiro de 2026")},
        // Past its edge: February's grid.
        {Qt::Key_Down, QDate(2026, 2, 11), QStringLiteral("fevereiro de 2026")},
        // And back past its first row: January's again.
        {Qt::Key_Up, QDate(2026, 2, 4), QStringLiteral("fevereiro de 2026")},
        {Qt::Key_Up, QDate(2026, 1, 28), QStringLiteral("fevereiro de 2026")},
        {Qt::Key_Up, QDate(2026, 1, 21), QStringLiteral("janeiro de 2026")},
    };
    for (const auto &m : moves) {
        SCOPED_TRACE(m.lands.toString(Qt::ISODate).toStdString());
        QWidget *from = QApplication::focusWidget();
        ASSERT_TRUE(from);
        drive::key(from, m.key);
        drive::until([&] { return focusedDay() == m.lands; }, 5000, "the keyboard on the chosen day");
        EXPECT_EQ(selected(), m.lands);
        EXPECT_EQ(title(), m.title);
        // One Tab stop, the chosen day, heard as the checked one of its group.
        int stops = 0;
        for (QWidget *c : cells())
            stops += (c->focusPolicy() & Qt::TabFocus) ? 1 : 0;
        EXPECT_EQ(stops, 1);
        QAccessibleInterface *day = QAccessible::queryAccessibleInterface(QApplication::focusWidget());
        EXPECT_EQ(day->role(), QAccessible::RadioButton);
        EXPECT_TRUE(day->state().checked);
        EXPECT_EQ(day->text(QAccessible::Name), Text::completeDate(Days::startOfDay(m.lands)));
        QAccessibleInterface *grid = day->parent();
        ASSERT_TRUE(grid);
        EXPECT_EQ(grid->role(), QAccessible::Grouping);
        EXPECT_EQ(grid->text(QAccessible::Name), m.title);
    }

    // Space on the chosen day leaves it chosen, the keyboard on it.
    drive::key(QApplication::focusWidget(), Qt::Key_Space);
    drive::settle();
    EXPECT_EQ(selected(), QDate(2026, 1, 21));
    EXPECT_EQ(focusedDay(), QDate(2026, 1, 21));

    // A week too: Right on its Sunday is the next week's Monday.
    choose(QStringLiteral("Semana"));
    QWidget *sunday = nullptr;
    for (QWidget *c : cells())
        if (c->property("day").toDate() == QDate(2026, 1, 25))
            sunday = c;
    ASSERT_TRUE(sunday);
    drive::click(sunday);
    ASSERT_EQ(focusedDay(), QDate(2026, 1, 25));
    drive::key(QApplication::focusWidget(), Qt::Key_Right);
    drive::until([&] { return focusedDay() == QDate(2026, 1, 26); }, 5000, "the keyboard on the next Monday");
    EXPECT_EQ(title(), QStringLiteral("26 jan. – 1 fev. 2026"));

    // The press action of assistive tools chooses a day too.
    QWidget *wednesday = nullptr;
    for (QWidget *c : cells())
        if (c->property("day").toDate() == QDate(2026, 1, 28))
            wednesday = c;
    QAccessibleInterface *a11y = QAccessible::queryAccessibleInterface(wednesday);
    ASSERT_TRUE(a11y && a11y->actionInterface());
    EXPECT_FALSE(a11y->state().checked);
    a11y->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    drive::until([&] { return selected() == QDate(2026, 1, 28); }, 5000, "the pressed day to be chosen");
}

// Whether a column names its days whole follows the size of the text: a
// width that holds the whole names at one size names them short at twice
// that size, and whole again back at the first.
TEST(DayCells, TheWeekdaysNamesFollowTheTextSize)
{
    const Instant sunday = Days::local(2026, 2, 1, 12, 0);
    const CalendarScreen::State state(sunday);
    const WorkspaceData data;
    const QFont body = QApplication::font();
    const int width = QFontMetrics(Kit::font(Kit::TextStyle::boldCaption)).horizontalAdvance(QStringLiteral("domingo")) + 18 + 8;
    QFont twice = body;
    twice.setPointSizeF(body.pointSizeF() * 2);
    struct Case {
        QFont font;
        QString shown;
    };
    for (const Case &c : {Case{body, QStringLiteral("domingo 1")}, Case{twice, QStringLiteral("dom. 1")},
                          Case{body, QStringLiteral("domingo 1")}}) {
        SCOPED_TRACE(c.font.pointSizeF());
        QApplication::setFont(c.font);
        Kit::applyTheme(*qApp);
        DayCellButton cell(CalendarScreen::dayCell(state, {}, data, sunday, sunday));
        cell.resize(width, 200);
        cell.show();
        EXPECT_EQ(cell.cell().label, c.shown);
    }
    QApplication::setFont(body);
    Kit::applyTheme(*qApp);
}

// A column too narrow for a weekday's whole name names every day short,
// never breaking a name inside it; a wide one names them whole. Either
// way the day is heard by its complete date.
TEST(DayCells, ANarrowColumnNamesItsWeekdaysShortAndAWideOneWhole)
{
    const Instant sunday = Days::local(2026, 2, 1, 12, 0);
    const CalendarScreen::State state(sunday);
    const WorkspaceData data;
    const QFontMetrics caption(Kit::font(Kit::TextStyle::boldCaption));
    const int whole = caption.horizontalAdvance(QStringLiteral("domingo")) + 18; // its padding
    struct Case {
        int width;
        QString shown;
    };
    for (const Case &c : {Case{whole - 4, QStringLiteral("dom. 1")}, Case{3 * whole, QStringLiteral("domingo 1")}}) {
        SCOPED_TRACE(c.width);
        DayCellButton cell(CalendarScreen::dayCell(state, {}, data, sunday, sunday));
        cell.resize(c.width, 120);
        cell.show();
        EXPECT_EQ(cell.cell().label, c.shown);
        EXPECT_EQ(cell.drawnTexts().value(0).join(u' '), c.shown);
        EXPECT_EQ(cell.accessibleName(), Text::completeDate(sunday));
    }
}

// The layouts ask a cell its height at several widths as they settle. Its
// titles take one line each in a month at any width, so none of them is
// wrapped to answer; they are cut for painting at the width it takes.
TEST(DayCells, AMonthCellsHeightWrapsNoneOfItsOneLineTitles)
{
    const Instant sunday = Days::local(2026, 2, 1, 12, 0);
    CalendarScreen::DayCell day;
    day.day = sunday;
    day.label = day.shortLabel = QStringLiteral("1");
    for (int i = 0; i < 3; ++i) {
        CalendarItem item;
        item.id = QStringLiteral("mac:%1").arg(i);
        item.title = QStringLiteral("Reunião trimestral com os fornecedores de embalagens recicladas %1").arg(i);
        item.start = sunday;
        item.end = Instant{sunday.seconds + 3600};
        day.shown.append(item);
    }
    DayCellButton cell(day);
    const quint64 before = Kit::textsLaidOut();
    const int narrow = cell.heightForWidth(90);
    EXPECT_EQ(cell.heightForWidth(140), narrow);
    EXPECT_EQ(cell.heightForWidth(200), narrow);
    EXPECT_EQ(Kit::textsLaidOut(), before);
    // Painted, each title is its one line, cut.
    cell.resize(140, narrow);
    cell.show();
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(cell.drawnTexts().value(i).size(), 1) << i;
}
