// Every screen at the size the window opens (its minimum, 1050 × 720), over
// a world with long names and texts: no text is cut, and every control is
// where the user can reach it (inside the window or its sheet, or inside a
// scrolling area in the direction it scrolls).
#include "testing.h"
#include "screen_checks.h"
#include "seeded_office.h"

#include "dashboard/views/task_grid.h"
#include "ui/lines_label.h"
#include "ui/text_size.h"
#include "writes.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QLayout>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace {

using namespace screen_checks;

// Scrolling areas inside a section's content that scroll up and down in
// less than the content area's height: a box of their own, the rest of the
// window left empty below it.
QStringList shorterScrolls(QWidget *window)
{
    QStringList out;
    auto *content = need<QScrollArea>(window, QStringLiteral("sectionContent"));
    if (!content->isVisible() || !content->widget())
        return out;
    // One that takes the rest of the content area down to its bottom margin
    // (a grid under its controls) is the section's own list, not a box.
    QWidget *viewport = content->viewport();
    const int margin = content->widget()->layout() ? content->widget()->layout()->contentsMargins().bottom() : 0;
    for (QAbstractScrollArea *inner : every<QAbstractScrollArea>(content->widget())) {
        if (!inner->isVisibleTo(window) || inner->verticalScrollBar()->maximum() == 0)
            continue;
        const int gap = viewport->height() - inner->mapTo(viewport, QPoint(0, inner->height())).y();
        if (gap > margin + 1)
            out << QStringLiteral("%1 %2 ends %3 px above the bottom")
                       .arg(QString::fromLatin1(inner->metaObject()->className()), inner->objectName())
                       .arg(gap);
    }
    return out;
}

struct OpeningSize : ::testing::Test {
    seeded::Office office; // shown at the opening size
};

} // namespace

TEST_F(OpeningSize, EveryScreenShowsItsTextsWholeAndItsControlsInReach)
{
    ASSERT_EQ(office.content()->size(), office.opening());
    const auto check = [](const QString &name, QWidget *shown) {
        EXPECT_EQ(cutTexts(shown), QStringList()) << name.toStdString();
        EXPECT_EQ(outOfReach(shown), QStringList()) << name.toStdString();
    };
    seeded::visitScreens(office, check);
    seeded::visitSheets(office, check);
}

TEST_F(OpeningSize, EverySectionFillsTheContentArea)
{
    // Every section's content lies in the one scrolling content area, and
    // is at least as tall as it.
    seeded::visitScreens(office, [](const QString &name, QWidget *shown) {
        if (name == QStringLiteral("office")) {
            // The living office in its place.
            EXPECT_FALSE(isShown<QScrollArea>(shown, QStringLiteral("sectionContent")));
            return;
        }
        auto *content = need<QScrollArea>(shown, QStringLiteral("sectionContent"));
        ASSERT_TRUE(content->isVisible()) << name.toStdString();
        ASSERT_TRUE(content->widget()) << name.toStdString();
        EXPECT_GE(content->widget()->height(), content->viewport()->height()) << name.toStdString();
        EXPECT_EQ(shorterScrolls(shown), QStringList()) << name.toStdString();
    });
}

TEST_F(OpeningSize, TheHeaderButtonsAndConfigurarIAAreInTheWindow)
{
    office.openSection(SectionId::agents);
    // The space's long name gives way: every header button lies whole in the
    // window, after the wordmark, none over another.
    QRect before = office.find(QStringLiteral("teravinWordmark"))->geometry();
    for (const char *name : {"spaceButton", "modeToggle", "buildButton", "teamButton", "chatButton", "searchButton"}) {
        QWidget *b = office.find(QString::fromLatin1(name));
        ASSERT_TRUE(b) << name;
        const QRect at(b->mapTo(office.content(), QPoint(0, 0)), b->size());
        EXPECT_TRUE(office.content()->rect().contains(at)) << name;
        EXPECT_GT(at.left(), before.right()) << name;
        before = at;
    }
    EXPECT_EQ(office.find<QPushButton>(QStringLiteral("spaceButton"))->accessibleName(),
              seeded::longSpaceName());
    // With the room for it, the name is shown whole: a window of 1920 × 1080,
    // wider with larger text (as a wider window gives it, where the screen
    // has no such room).
    office.show(QSize(1920, 1080));
    if (office.content()->width() < Kit::textScaled(1920)) {
        office.content()->resize(Kit::textScaled(1920), office.content()->height());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    }
    EXPECT_EQ(office.find<QPushButton>(QStringLiteral("spaceButton"))->text(),
              seeded::longSpaceName());
    office.show(office.opening());

    // "Configurar IA", with an agent whose texts are long and no AI key.
    auto *viewport = office.find<QScrollArea>(QStringLiteral("sectionContent"))->viewport();
    QWidget *configure = office.find(QStringLiteral("agentsConfigureAI"));
    ASSERT_TRUE(configure && configure->isVisible());
    EXPECT_TRUE(viewport->rect().contains(QRect(configure->mapTo(viewport, QPoint(0, 0)), configure->size())));
    for (QWidget *w : office.findAll(QStringLiteral("localFunctionDetail")))
        EXPECT_LE(w->mapTo(viewport, QPoint(w->width(), 0)).x(), viewport->width()) << describe(w).toStdString();
}

// Every row of the sidebar shows its whole name, and the inbox's row its
// count beside it, however many requests wait: a count of 150 takes its
// room from the empty end of the row, never from "Caixa de entrada".
TEST_F(OpeningSize, EverySidebarRowShowsItsWholeName)
{
    const auto check = [&](const QString &count) {
        int rows = 0;
        for (QPushButton *row : every<QPushButton>(office.window.get())) {
            if (!row->objectName().startsWith(QStringLiteral("section:")))
                continue;
            ++rows;
            const QString name = row->objectName().mid(8);
            const QList<Shown> names = showings(row, name);
            EXPECT_EQ(names.size(), 1) << name.toStdString();
            for (const Shown &n : names)
                EXPECT_TRUE(n.whole) << n.what.toStdString();
            for (QLabel *label : every<QLabel>(row))
                EXPECT_TRUE(QRect(QPoint(0, 0), row->size()).contains(QRect(label->mapTo(row, QPoint(0, 0)), label->size())))
                    << describe(label).toStdString();
        }
        EXPECT_EQ(rows, 14);
        QWidget *list = office.find(QStringLiteral("sectionList"));
        QWidget *inbox = office.find(QStringLiteral("section:Caixa de entrada"));
        auto *shown = office.find<QLabel>(QStringLiteral("inboxCount"));
        EXPECT_EQ(shown->text(), count);
        EXPECT_GE(shown->width(), shown->sizeHint().width());
        EXPECT_LE(shown->mapTo(list, QPoint(shown->width(), 0)).x(), inbox->mapTo(list, QPoint(inbox->width(), 0)).x());
    };
    check(QStringLiteral("2"));
    const Instant now = office.clock.now();
    ASSERT_TRUE(updated(*office.store, [&](WorkspaceData &d) {
        for (int i = 0; i < 148; ++i)
            d.inbox.append(WorkInbox(QStringLiteral("Pedido %1").arg(i), now));
    }));
    seeded::Office::settle();
    check(QStringLiteral("150"));
}

// A company's whole legal name as the name of the active space: each screen
// that shows it keeps every widget inside its area, and shows the name whole
// or cut with "…", never cut off mid-letter.
TEST_F(OpeningSize, ALongSpaceNameKeepsEveryScreenInsideItsArea)
{
    const QString name = seeded::longSpaceName();
    ASSERT_EQ(name.size(), 75);
    struct Screen {
        const char *what;
        std::function<QWidget *()> open;
    };
    seeded::Office *o = &office;
    const auto section = [o](SectionId id) {
        return [o, id]() -> QWidget * {
            o->openSection(id);
            return o->window.get();
        };
    };
    const Screen screens[] = {
        {"campus sheet",
         [o]() -> QWidget * {
             o->content()->present(ScreenTable::campus);
             seeded::Office::settle();
             return seeded::Office::sheet();
         }},
        {"Hoje", section(SectionId::today)},
        {"Tarefas", section(SectionId::tasks)},
        {"Projetos", section(SectionId::projects)},
    };
    for (const Screen &s : screens) {
        QWidget *shown = s.open();
        ASSERT_TRUE(shown) << s.what;
        EXPECT_EQ(pastTheSide(shown), QStringList()) << s.what;
        EXPECT_EQ(outOfReach(shown), QStringList()) << s.what;
        const QList<Shown> names = showings(shown, name);
        EXPECT_FALSE(names.isEmpty()) << s.what;
        for (const Shown &n : names)
            EXPECT_TRUE(n.whole || n.elided) << s.what << ": " << n.what.toStdString();
        seeded::Office::closeSheet();
    }
}

// As the window opens, the sidebar shows every section without scrolling:
// its rows draw closer where the height is short of the room they were
// drawn with. (Where the screen is too short for the opening size, the list
// scrolls: the next test.)
TEST_F(OpeningSize, TheSidebarShowsEverySectionAsTheWindowOpens)
{
    if (office.content()->height() < MainWindow::openingContent().height())
        GTEST_SKIP() << "the screen is too short for the window's opening size";
    auto *list = office.find<QScrollArea>(QStringLiteral("sectionList"));
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    int rows = 0;
    for (QPushButton *row : every<QPushButton>(list->widget()))
        if (row->objectName().startsWith(QStringLiteral("section:"))) {
            ++rows;
            EXPECT_TRUE(list->viewport()->rect().contains(QRect(row->mapTo(list->viewport(), QPoint(0, 0)), row->size())))
                << row->objectName().toStdString();
        }
    EXPECT_EQ(rows, 14);
}

TEST_F(OpeningSize, TheSidebarScrolledToTheChosenSectionStartsWithAWholeRow)
{
    // On a window too short for the rows (a laptop's screen, here a list
    // held to a few rows' height), choosing one low in the list scrolls it
    // into view, and no row is left cut in half at the top.
    ScreenRegistry registry;
    ScreenTable::registerAll(registry);
    for (const SectionEntry &s : registry.sections()) {
        const QString title = Sections::title(s.id);
        office.openSection(s.id);
        // Some sections build the sidebar anew.
        auto *list = office.find<QScrollArea>(QStringLiteral("sectionList"));
        list->setMaximumHeight(Kit::textScaled(240));
        seeded::Office::settle();
        ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
        QWidget *chosen = office.find(QStringLiteral("section:") + title);
        const int top = list->verticalScrollBar()->value();
        EXPECT_TRUE(list->viewport()->rect().contains(QRect(chosen->mapTo(list->viewport(), QPoint(0, 0)), chosen->size())))
            << title.toStdString();
        for (QPushButton *row : every<QPushButton>(list->widget())) {
            const int y = row->mapTo(list->widget(), QPoint(0, 0)).y();
            EXPECT_FALSE(y < top && y + row->height() > top)
                << title.toStdString() << ": " << row->objectName().toStdString() << " cut at the top";
        }
    }
}

TEST_F(OpeningSize, TheTaskGridShowsEveryColumnWithoutScrollingSideways)
{
    office.openSection(SectionId::tasks);
    drive::click(office.find<QPushButton>(QStringLiteral("taskViewList")));
    drive::click(office.find<QPushButton>(QStringLiteral("taskGridToggle")));
    seeded::Office::settle();
    auto *table = office.find<QTableView>(QStringLiteral("taskGridTable"));
    EXPECT_LE(table->horizontalHeader()->length(), table->viewport()->width());
    EXPECT_EQ(table->horizontalScrollBar()->maximum(), 0);
    // Each header's name lies whole in its column.
    for (int c = 0; c < TaskGridModel::columnTotal; ++c) {
        const QString name = TaskGridView::columns().at(c).first;
        EXPECT_GE(table->horizontalHeader()->sectionSize(c),
                  table->horizontalHeader()->fontMetrics().horizontalAdvance(name))
            << name.toStdString();
    }
    // A deadline shows whole in its column.
    auto *grid = office.find<TaskGridView>(QStringLiteral("taskGrid"));
    ASSERT_TRUE(grid);
    const QFontMetrics metrics(grid->font());
    ASSERT_GT(table->model()->rowCount(), 0);
    for (int r = 0; r < table->model()->rowCount(); ++r) {
        const QString due = table->model()->index(r, TaskGridModel::due).data().toString();
        EXPECT_LE(metrics.horizontalAdvance(due), grid->columnWidth(TaskGridModel::due)) << due.toStdString();
    }
}

// An agent's long name chosen as "Responsável" of the task area: the picker
// keeps to its width and shows the name cut with "…", the whole name on its
// tooltip and in its list.
TEST_F(OpeningSize, ALongNameChosenAsResponsavelIsCutWithAnEllipsis)
{
    const QString name = QStringLiteral("Beatriz Redatora de Conteúdos para Redes Sociais e Newsletters Sazonais");
    ASSERT_TRUE(committed(*office.store, [&](World &w) { w.bots[0].name = name; }));
    office.openSection(SectionId::tasks);
    auto *picker = office.find<QComboBox>(QStringLiteral("taskAssignee"));
    drive::choose(picker, name);
    seeded::Office::settle();
    picker = office.find<QComboBox>(QStringLiteral("taskAssignee"));
    EXPECT_EQ(picker->currentText(), name);
    EXPECT_LE(picker->width(), Kit::textScaled(220));
    EXPECT_GT(picker->fontMetrics().horizontalAdvance(name), picker->width());
    picker->grab(); // painted as the screen paints it
    EXPECT_TRUE(picker->toolTip().contains(name)) << "the name is cut off with no \"…\"";
    EXPECT_EQ(outOfReach(office.window.get()), QStringList());
}
