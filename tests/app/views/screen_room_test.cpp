// The window and every sheet inside the screen's available area, however
// small the screen or large its scale: ctest runs these on the tests' desktop
// screen and again on a laptop's 1366 × 768 at a scale of 1.5 (911 × 512 to
// the program; OMBREL_SCREEN_ROOM says so, and the first test checks it).
#include "testing.h"
#include "screen_checks.h"
#include "seeded_office.h"

#include "app/views/welcome_view.h"
#include "calendar/views/day_cells.h"
#include "dashboard/views/task_grid.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/screen_fit.h"
#include "ui/text_size.h"
#include "writes.h"

#include <QHeaderView>
#include <QLayout>
#include <QMap>
#include <QMenuBar>
#include <QTableView>
#include <QScreen>
#include <QScrollBar>

namespace {

using namespace screen_checks;

QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Whether `frame` lies inside the screen in its own device pixels, where Qt
// places a window at its position and its size, each times the scale and rounded
// (OMBREL_SCREEN_PIXELS gives the laptop's; the desktop's is at scale 1).
bool inDevicePixels(const QRect &frame)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal scale = screen->devicePixelRatio();
    QSize pixels = screen->geometry().size();
    if (const QStringList wh = qEnvironmentVariable("OMBREL_SCREEN_PIXELS").split(u'x'); wh.size() == 2)
        pixels = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    return frame.x() >= 0 && frame.y() >= 0 && qRound(frame.x() * scale) + qRound(frame.width() * scale) <= pixels.width() &&
           qRound(frame.y() * scale) + qRound(frame.height() * scale) <= pixels.height();
}

// Whether `w` lies whole in the part of `window` the user sees without
// scrolling it.
bool inView(QWidget *w, QWidget *window)
{
    const QRect at(w->mapTo(window, QPoint(0, 0)), w->size());
    if (!window->rect().contains(at))
        return false;
    for (QWidget *up = w->parentWidget(); up && up != window; up = up->parentWidget())
        if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up)
            if (!QRect(QPoint(0, 0), up->size()).contains(QRect(w->mapTo(up, QPoint(0, 0)), w->size())))
                return false;
    return true;
}

struct ScreenRoom : ::testing::Test {
    seeded::Office office;

    // The program's own window, shown as main() shows it: at the size it
    // opens with.
    ScreenRoom()
    {
        office.window.reset();
        office.window = std::make_unique<MainWindow>(*office.services);
        office.window->show();
        seeded::Office::settle();
    }
};

} // namespace

TEST_F(ScreenRoom, TheWindowOpensInsideTheScreenWithItsHeaderAndStatusInView)
{
    if (const QString room = qEnvironmentVariable("OMBREL_SCREEN_ROOM"); !room.isEmpty()) {
        ASSERT_EQ(QStringLiteral("%1x%2").arg(available().width()).arg(available().height()), room);
    }
    QWidget *window = office.window.get();
    EXPECT_TRUE(available().contains(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height();
    EXPECT_TRUE(inDevicePixels(window->frameGeometry()))
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at scale "
        << window->devicePixelRatio();
    EXPECT_LE(window->minimumWidth(), available().width());
    EXPECT_LE(window->minimumHeight(), available().height());
    // Where the screen has the room, the content opens at 1050 × 720 times
    // the desktop's text size (OMBREL_TEXT_SCALE in the tests), so larger
    // text finds the room the screens were drawn with.
    const QSize menu(0, office.window->menuBar()->height());
    const double scale = qEnvironmentVariableIsEmpty("OMBREL_TEXT_SCALE") ? 1.0 : qEnvironmentVariable("OMBREL_TEXT_SCALE").toDouble();
    const QSize opening = MainWindow::openingContent();
    EXPECT_NEAR(opening.width(), 1050 * scale, 1050 * scale * 0.05);
    EXPECT_NEAR(opening.height(), 720 * scale, 720 * scale * 0.05);
    EXPECT_EQ(window->size(), (opening + menu).boundedTo(Kit::screenRoom(window)));

    for (const char *name : {"teravinWordmark", "spaceButton", "modeToggle", "buildButton", "teamButton", "chatButton",
                             "searchButton", "statusText", "statusStanding", "sectionList", "sectionContent"})
        EXPECT_TRUE(inView(office.find(QString::fromLatin1(name)), window)) << name;
    // The header's buttons show whole what they say, or their symbol alone.
    for (const char *name : {"modeToggle", "buildButton", "teamButton", "chatButton", "searchButton"}) {
        auto *b = office.find<QPushButton>(QString::fromLatin1(name));
        EXPECT_TRUE(b->text().isEmpty() || b->width() >= b->sizeHint().width()) << name;
        EXPECT_FALSE(b->accessibleName().isEmpty()) << name;
    }
}

TEST_F(ScreenRoom, EverySectionKeepsItsControlsInReach)
{
    seeded::visitScreens(office, [](const QString &name, QWidget *shown) {
        EXPECT_EQ(outOfReach(shown), QStringList()) << name.toStdString();
    });
}

TEST_F(ScreenRoom, EverySheetOpensInsideTheScreenWithItsControlsInReach)
{
    const auto check = [](const QString &name, QWidget *shown) {
        EXPECT_TRUE(available().contains(shown->frameGeometry()))
            << name.toStdString() << " at " << shown->frameGeometry().x() << "," << shown->frameGeometry().y() << " "
            << shown->frameGeometry().width() << "x" << shown->frameGeometry().height();
        EXPECT_TRUE(inDevicePixels(shown->frameGeometry())) << name.toStdString();
        EXPECT_LE(shown->minimumHeight(), available().height()) << name.toStdString();
        EXPECT_EQ(outOfReach(shown), QStringList()) << name.toStdString();
        EXPECT_EQ(pastTheSide(shown), QStringList()) << name.toStdString();
        EXPECT_EQ(cutTexts(shown), QStringList()) << name.toStdString();
    };
    seeded::visitSheets(office, check);

    // The welcome of a new office, and quick capture.
    Kit::openSheet(new WelcomeView(*office.store, office.content()));
    seeded::Office::settle();
    ASSERT_TRUE(seeded::Office::sheet());
    check(QStringLiteral("sheet-welcome"), seeded::Office::sheet());
    seeded::Office::closeSheet();
    office.window->openQuickCapture();
    seeded::Office::settle();
    ASSERT_TRUE(seeded::Office::sheet());
    check(QStringLiteral("sheet-quick-capture"), seeded::Office::sheet());
    seeded::Office::closeSheet();
}

// The table editor, the widest sheet, takes the width the screen has
// rather than scrolling sideways: its title line, tools and note in view,
// whole; only its grid and the column headers scroll across.
TEST_F(ScreenRoom, TheTableSheetKeepsItsButtonsInViewAndScrollsOnlyItsGrid)
{
    office.openSection(SectionId::tables);
    drive::click(office.find<QPushButton>(QStringLiteral("openTableButton")));
    seeded::Office::settle();
    QDialog *sheet = seeded::Office::sheet();
    ASSERT_TRUE(sheet);
    EXPECT_LE(sheet->frameGeometry().width(), available().width());
    for (const char *name : {"tableTitleField", "cancelButton", "saveButton", "addRowButton", "addColumnButton",
                             "undoButton", "filterField", "saveNote", "tableGrid"})
        EXPECT_TRUE(inView(need<QWidget>(sheet, QString::fromLatin1(name)), sheet)) << name;
    EXPECT_EQ(cutTexts(sheet), QStringList());
    seeded::Office::closeSheet();
}

// The agenda's titles keep what they say at any size: the month its year,
// the week its range, each day of the week and month grids its number.
TEST_F(ScreenRoom, TheAgendasTitlesAndDaysShowWhole)
{
    QWidget *window = office.window.get();
    office.openSection(SectionId::agenda);
    // February's is the longest month's name.
    for (int i = 0; i < 2; ++i) {
        drive::click(office.find<QPushButton>(QStringLiteral("previousPeriod")));
        seeded::Office::settle();
    }
    for (const QString &mode : {QStringLiteral("Mês"), QStringLiteral("Semana"), QStringLiteral("Dia")}) {
        SCOPED_TRACE(mode.toStdString());
        drive::click(office.find<QPushButton>(QStringLiteral("mode") + mode));
        seeded::Office::settle();
        auto *title = office.find<Kit::LinesLabel>(QStringLiteral("periodTitle"));
        EXPECT_EQ(title->lines(title->contentsRect().width()).join(u' '), title->text());
        EXPECT_GE(title->height(), title->heightForWidth(title->width()));
        EXPECT_TRUE(inView(title, window));
        for (DayCellButton *cell : every<DayCellButton>(window))
            EXPECT_EQ(cell->drawnTexts().value(0).join(u' '), cell->cell().label);
        EXPECT_EQ(outOfReach(window), QStringList());
    }
}

TEST_F(ScreenRoom, OnANarrowWindowTheHeaderButtonsShowTheirSymbols)
{
    // Narrower than the header's words beside the wordmark and the space's
    // name: the buttons show their symbols, say their names, and stay in.
    ContentView *content = office.content();
    const int least = content->minimumSizeHint().width();
    // As a narrow window gives it; laid out at once, before the window
    // gives it its own width back.
    content->resize(least, content->height());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    for (const char *name : {"modeToggle", "buildButton", "teamButton", "chatButton", "searchButton"}) {
        auto *b = office.find<QPushButton>(QString::fromLatin1(name));
        EXPECT_TRUE(b->text().isEmpty()) << name;
        EXPECT_FALSE(b->icon().isNull()) << name;
        EXPECT_FALSE(b->accessibleName().isEmpty()) << name;
        EXPECT_EQ(b->toolTip().contains(b->accessibleName()), true) << name;
        EXPECT_LE(b->mapTo(content, QPoint(b->width(), 0)).x(), content->width()) << name;
    }
    EXPECT_LT(least, Kit::textScaled(800));
    // With the room again (1050 wide, wider with larger text), their words
    // come back, where the screen has that room.
    if (Kit::screenRoom(office.window.get()).width() < Kit::textScaled(1050))
        return;
    content->resize(Kit::textScaled(1050), content->height());
    seeded::Office::settle();
    EXPECT_EQ(office.find<QPushButton>(QStringLiteral("chatButton"))->text(), QStringLiteral("Conversar"));
}

// At every width from the narrowest the content takes to the widest it was
// drawn for, the header gives up words rather than squeezing anything: the
// wordmark, the space's button and each header button keep at least the
// width they ask for, inside the window.
TEST_F(ScreenRoom, AtEveryWidthTheHeaderSqueezesNothing)
{
    ContentView *content = office.content();
    QStringList squeezed;
    for (int width = content->minimumSizeHint().width(); width <= Kit::textScaled(1050); ++width) {
        content->resize(width, content->height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        for (const char *name : {"teravinWordmark", "spaceButton", "modeToggle", "buildButton", "teamButton", "chatButton",
                                 "searchButton"}) {
            QWidget *w = office.find(QString::fromLatin1(name));
            if (w->width() < w->minimumSizeHint().width() || w->mapTo(content, QPoint(w->width(), 0)).x() > width)
                squeezed << QStringLiteral("%1 at %2").arg(QString::fromLatin1(name)).arg(width);
        }
        if (squeezed.size() > 5)
            break;
    }
    EXPECT_EQ(squeezed, QStringList());
}

// Three hundred requests with long titles (a mail subject is often one long
// line, a link or a reference among its words): the window does not grow
// past the screen for them. The header's search and "Registar pedido", the
// status line and the section's scroll bar stay in view, and the requests
// wrap inside the section.
TEST_F(ScreenRoom, ALongInboxKeepsTheWindowInsideTheScreen)
{
    const Instant now = office.clock.now();
    ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) {
        for (int i = 0; i < 300; ++i)
            d.inbox.append(WorkInbox(
                QStringLiteral("Re: Pedido de orçamento n.º %1 para a remodelação completa da montra e do balcão da "
                               "loja de Alcântara https://partilha.exemplo.pt/pastas/orcamentos-2026-montra-balcao-%1")
                    .arg(i),
                now, QStringLiteral("Detalhe do pedido %1").arg(i), WorkInbox::mailSource()));
    }));
    office.window->content()->openSection(SectionId::inbox);
    seeded::Office::settle();
    QWidget *window = office.window.get();
    EXPECT_TRUE(inDevicePixels(window->frameGeometry()));
    // The window's content takes no more than the window: nothing of it
    // lies to the side, where the window would scroll to show it.
    auto *whole = office.find<QScrollArea>(QStringLiteral("wholeScroll"));
    ASSERT_TRUE(whole);
    EXPECT_LE(office.content()->width(), whole->viewport()->width());
    auto *section = office.find<QScrollArea>(QStringLiteral("sectionContent"));
    ASSERT_TRUE(section);
    for (QWidget *w : {office.find(QStringLiteral("searchButton")), office.find(QStringLiteral("commandCentreSearch")),
                       office.find(QStringLiteral("newRecordButton")),
                       office.find(QStringLiteral("statusText")), static_cast<QWidget *>(section->verticalScrollBar())})
        EXPECT_TRUE(inView(w, window)) << describe(w).toStdString();
    EXPECT_EQ(section->horizontalScrollBar()->maximum(), 0);
    EXPECT_EQ(pastTheSide(window), QStringList());
}

// A sheet taller than the screen scrolls its fields and keeps its answers
// ("Guardar", "Cancelar") in view under them: the page editor with its tall
// text, the finance editor with the space's long name over two lines.
TEST_F(ScreenRoom, EverySheetKeepsItsAnswersInView)
{
    QStringList checked;
    const auto check = [&checked](const QString &name, QWidget *shown) {
        for (QPushButton *b : every<QPushButton>(shown))
            if (b->isVisibleTo(shown) && (b->text() == QStringLiteral("Guardar") || b->text() == QStringLiteral("Cancelar"))) {
                EXPECT_TRUE(inView(b, shown)) << name.toStdString() << ": " << describe(b).toStdString() << " at "
                                              << b->mapTo(shown, QPoint(0, 0)).y() << " of " << shown->height();
                checked << name;
            }
    };
    seeded::visitSheets(office, check);
    for (const char *sheet : {"sheet-knowledge-editor", "sheet-finance-editor"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(sheet))) << sheet;
}

// A short window (a laptop's screen at 1.5) leaves the section most of its
// height: the inbox shows several requests whole, today's briefing its
// figures, the library the title of its first page. With the text half as
// large again on that screen (a third of the lines fit), a request of three
// lines and its actions take most of the section: the first shows whole,
// and the library shows down to its list, its search field whole.
TEST_F(ScreenRoom, AShortWindowLeavesTheSectionItsRows)
{
    const bool thirdOfTheLines = Kit::screenRoom(office.window.get()).height() < Kit::textScaled(380);
    ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) {
        for (int i = 0; i < 4; ++i)
            d.inbox.append(WorkInbox(QStringLiteral("Pedido de orçamento %1").arg(i), office.clock.now()));
    }));
    seeded::Office::settle();
    QWidget *window = office.window.get();
    const auto wholeInSection = [&](const QString &prefix) {
        auto *section = office.find<QScrollArea>(QStringLiteral("sectionContent"));
        int n = 0;
        for (QWidget *w : every(section->widget()))
            if (w->isVisible() && w->objectName().startsWith(prefix) && inView(w, window))
                ++n;
        return n;
    };
    office.openSection(SectionId::inbox);
    EXPECT_GE(wholeInSection(QStringLiteral("request:")), thirdOfTheLines ? 1 : 2);
    office.openSection(SectionId::today);
    EXPECT_GE(wholeInSection(QStringLiteral("metric:")), 1);
    office.openSection(SectionId::library);
    if (thirdOfTheLines) {
        EXPECT_TRUE(inView(office.find(QStringLiteral("knowledgeSearch")), window));
    } else {
        EXPECT_GE(wholeInSection(QStringLiteral("pageTitle")), 1);
    }
}

// The task grid on a narrow section sizes its short columns from what they
// show: every deadline is shown whole, inside the grid's view.
TEST_F(ScreenRoom, TheTaskGridShowsEveryDeadlineWhole)
{
    office.openSection(SectionId::tasks);
    drive::click(office.find<QPushButton>(QStringLiteral("taskViewList")));
    drive::click(office.find<QPushButton>(QStringLiteral("taskGridToggle")));
    seeded::Office::settle();
    auto *grid = office.find<TaskGridView>(QStringLiteral("taskGrid"));
    ASSERT_TRUE(grid);
    QTableView *table = grid->table();
    const int due = TaskGridModel::due;
    const QHeaderView *header = table->horizontalHeader();
    EXPECT_LE(header->sectionViewportPosition(due) + header->sectionSize(due), table->viewport()->width());
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    const QFontMetrics fm(grid->font());
    int dates = 0;
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        const QString text = grid->model()->text(row, due);
        dates += text.size() > 2;
        EXPECT_LE(fm.horizontalAdvance(text), grid->columnWidth(due)) << text.toStdString();
    }
    EXPECT_GT(dates, 0);
}

// A section's first frame is its finished one: as its page is first painted,
// it already has the width and the layout it keeps (not the agents' title
// alone in an empty page, nor a page wider than its area with a sideways bar
// under it for a frame), and its long lists (the library's pages) already
// have the rows and the height they keep.
TEST_F(ScreenRoom, ASectionShowsLaidOutFromItsFirstFrame)
{
    // Where each list of the page lies, in the page.
    const auto lists = [](QWidget *stack) {
        QMap<QString, QRect> out;
        for (Kit::LazyRows *list : stack->findChildren<Kit::LazyRows *>())
            if (list->isVisible())
                out.insert(list->objectName(), QRect(list->mapTo(stack, QPoint(0, 0)), list->size()));
        return out;
    };
    struct FirstPaint : QObject {
        std::function<QMap<QString, QRect>(QWidget *)> lists;
        QSize page, viewport;
        QRect screen;
        QMap<QString, QRect> listed;
        bool seen = false;
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Paint && !seen && watched->objectName() == QStringLiteral("sectionStack")) {
                auto *stack = static_cast<QWidget *>(watched);
                seen = true;
                page = stack->size();
                viewport = stack->parentWidget()->size();
                if (QLayoutItem *first = stack->layout()->itemAt(0); first && first->widget())
                    screen = first->widget()->geometry();
                listed = lists(stack);
            }
            return false;
        }
    };
    for (SectionId section : {SectionId::agents, SectionId::agenda, SectionId::library}) {
        SCOPED_TRACE(Sections::title(section).toStdString());
        FirstPaint first;
        first.lists = lists;
        qApp->installEventFilter(&first);
        office.openSection(section);
        qApp->removeEventFilter(&first);
        ASSERT_TRUE(first.seen);
        auto *area = office.find<QScrollArea>(QStringLiteral("sectionContent"));
        QWidget *stack = area->widget();
        EXPECT_EQ(first.viewport, area->viewport()->size());
        EXPECT_EQ(first.page, stack->size());
        EXPECT_EQ(first.screen, stack->layout()->itemAt(0)->widget()->geometry());
        EXPECT_EQ(first.listed, lists(stack));
        if (section == SectionId::library) {
            EXPECT_TRUE(first.listed.contains(QStringLiteral("knowledgeList")));
        }
    }
}
