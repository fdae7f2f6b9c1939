#include "testing.h"
#include "drive.h"
#include "focus_trail.h"
#include "store_fixtures.h"

#include "architect/views/architect_editor_sheet.h"
#include "architect/views/floor_plan_view.h"
#include "shared/views/room_view.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <memory>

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

struct Sheet : ::testing::Test, Lookups<QPushButton> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    QPointer<ArchitectEditorSheet> sheet;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        ASSERT_TRUE(committed(*store, [](World &w) {
            w.studio = Studio(9, 7);
            w.spaceName = QStringLiteral("Estúdio");
        }));
        open(*store);
    }
    void TearDown() override { delete sheet; }

    void open(Store &s)
    {
        sheet = new ArchitectEditorSheet(s);
        sheet->setAttribute(Qt::WA_DeleteOnClose, false);
        sheet->show();
        drive::settle();
    }

    const QObject *lookIn() const override { return sheet.data(); }
    void press(const QString &name, Here at = {})
    {
        drive::click(find(name, at));
    }
    QString note(Here at = {}) const { return find<QLabel>(QStringLiteral("statusNote"), at)->text(); }
    FloorPlanView *plan(Here at = {}) const { return find<FloorPlanView>(QStringLiteral("floorPlan"), at); }
    void cell(qint64 x, qint64 y, Here at = {}) { clickAt(plan(at), plan(at)->cellRect(x, y).center()); }
    const Studio &draft() { return sheet->model().draft; }

    // Saves a picture when ARCHITECT_SHOTS names a folder.
    void shot(const QString &name, QWidget *of = nullptr) const
    {
        const QString folder = qEnvironmentVariable("ARCHITECT_SHOTS");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            (of ? of : sheet.data())->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
};

} // namespace

TEST_F(Sheet, DrawsARoomWithADoorFurnishesItAndApproves)
{
    EXPECT_FALSE(find(QStringLiteral("undoButton"))->isEnabled());
    EXPECT_FALSE(find(QStringLiteral("redoButton"))->isEnabled());
    EXPECT_EQ(find<QLabel>(QStringLiteral("summary"))->text(), QStringLiteral("9 × 7 células · 0 objetos"));

    // Walls down the right side of column 3, rows 1 to 3, with a door in the middle.
    drive::choose(find<QComboBox>(QStringLiteral("buildToolPicker")), QStringLiteral("Parede"));
    for (int y = 1; y <= 3; ++y)
        cell(3, y);
    drive::choose(find<QComboBox>(QStringLiteral("buildToolPicker")), QStringLiteral("Porta"));
    cell(3, 2);
    EXPECT_EQ(note(), QStringLiteral("Divisória atualizada na pré-visualização. Aprova para guardar."));
    ASSERT_TRUE(draft().partitions);
    EXPECT_EQ(draft().partitions->size(), 3);
    EXPECT_TRUE(draft().partitions->last().door);
    drive::choose(find<QComboBox>(QStringLiteral("buildToolPicker")), QStringLiteral("Selecionar"));
    shot(QStringLiteral("plan-walls"));

    // Place two desks from the catalogue.
    press(QStringLiteral("objectsTab"));
    press(QStringLiteral("cardSecretária"));
    EXPECT_EQ(note(), QStringLiteral("Colocar secretária: clica numa célula livre."));
    cell(1, 1);
    cell(1, 1);
    EXPECT_EQ(note(), QStringLiteral("Esta célula está ocupada. Escolhe outra."));
    cell(5, 4);
    ASSERT_EQ(draft().objects.size(), 2);
    press(QStringLiteral("endToolButton"));
    EXPECT_FALSE(find(QStringLiteral("endToolButton"))->isVisible());

    // Select the first from the list, rotate, move.
    press(QStringLiteral("objectRow0"));
    ASSERT_TRUE(find<QWidget>(QStringLiteral("chosenPanel"))->isVisible());
    EXPECT_EQ(find<QLabel>(QStringLiteral("chosenTitle"))->text(), QStringLiteral("Secretária · 2, 2"));
    press(QStringLiteral("rotateButton"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("orientation"))->text(), QStringLiteral("Orientação: 90°"));
    press(QStringLiteral("moveButton"));
    cell(2, 5);
    EXPECT_EQ(note(), QStringLiteral("Objeto movido."));
    EXPECT_EQ(std::tuple(draft().objects[0].x, draft().objects[0].y, draft().objects[0].rotation),
              std::tuple(2, 5, 1));
    shot(QStringLiteral("plan-furnished"));

    // The isometric view selects a piece by its drawing.
    press(QStringLiteral("isometricViewButton"));
    auto *room = find<RoomView>(QStringLiteral("isometricView"));
    ASSERT_TRUE(room->isVisible());
    const RoomProjection p = room->projection();
    clickAt(room, p.point(5.5, 4.5));
    EXPECT_EQ(sheet->model().selection, draft().objects[1].id);
    shot(QStringLiteral("isometric"));

    // Remove it, undo, redo.
    press(QStringLiteral("removeButton"));
    EXPECT_EQ(draft().objects.size(), 1);
    press(QStringLiteral("undoButton"));
    EXPECT_EQ(draft().objects.size(), 2);
    EXPECT_TRUE(find(QStringLiteral("redoButton"))->isEnabled());
    press(QStringLiteral("redoButton"));
    EXPECT_EQ(draft().objects.size(), 1);
    press(QStringLiteral("planViewButton"));
    EXPECT_TRUE(plan()->isVisible());

    // Nothing reached the world until approval.
    EXPECT_EQ(store->world().environment().objects.size(), 0);
    auto *name = find<QLineEdit>(QStringLiteral("roomNameField"));
    name->selectAll();
    drive::type(name, QStringLiteral(" "));
    EXPECT_FALSE(find(QStringLiteral("reviewButton"))->isEnabled());
    drive::type(name, QStringLiteral("Atelier "));
    ASSERT_TRUE(find(QStringLiteral("reviewButton"))->isEnabled());
    press(QStringLiteral("reviewButton"));
    QDialog *approval = sheet->approval();
    ASSERT_TRUE(approval);
    EXPECT_TRUE(need<QLabel>(approval, QStringLiteral("approvalSummary"))->text().startsWith(QStringLiteral(" Atelier \n")));
    shot(QStringLiteral("approval"), approval);
    drive::click(need<QPushButton>(approval, QStringLiteral("approveButton")));
    EXPECT_FALSE(sheet->isVisible());
    EXPECT_EQ(store->world().spaceName, QStringLiteral("Atelier"));
    EXPECT_EQ(store->world().environment(), sheet->model().draft);
    EXPECT_EQ(store->world().decisions.last(),
              QStringLiteral("Arquiteto · espaço aprovado: Atelier, 9 × 7, 1 objetos, chão Areia, paredes Sálvia."));
}

TEST_F(Sheet, SpaceTabControlsAndRefusedSizes)
{
    auto *width = find<QSpinBox>(QStringLiteral("widthStepper"));
    EXPECT_EQ(width->value(), 9);
    sheet->model().change([](Studio &s) { s.objects.append(RoomObject(Furnishing::plant, 8, 0)); });
    sheet->refresh();
    width->stepDown();
    drive::settle();
    EXPECT_EQ(width->value(), 9) << "the stepper shows the refused size back";
    EXPECT_EQ(note(), QStringLiteral("Há objetos, divisões ou paredes fora da nova área. Ajusta-os primeiro."));
    width->stepUp();
    drive::settle();
    EXPECT_EQ(draft().width, 10);

    EXPECT_TRUE(find(QStringLiteral("floorSwatchAreia"))->property("ringed").toBool());
    press(QStringLiteral("floorSwatchAzul"));
    EXPECT_EQ(draft().floor, QStringLiteral("Azul"));
    EXPECT_TRUE(find(QStringLiteral("floorSwatchAzul"))->property("ringed").toBool());
    const qsizetype steps = sheet->model().history.size();
    press(QStringLiteral("floorSwatchAzul"));
    EXPECT_EQ(sheet->model().history.size(), steps);

    drive::choose(find<QComboBox>(QStringLiteral("patternPicker")), QStringLiteral("Liso"));
    EXPECT_EQ(draft().pattern, QStringLiteral("Liso"));
    shot(QStringLiteral("space-tab"));

    press(QStringLiteral("architectTab"));
    EXPECT_TRUE(lacks<QPushButton>(QStringLiteral("advicePlant"))) << "the plan has a plant";
    sheet->model().change([](Studio &s) { s.objects.removeLast(); });
    sheet->refresh();
    find<QPushButton>(QStringLiteral("advicePlant"));
    press(QStringLiteral("adviceArmchair"));
    EXPECT_EQ(sheet->model().tab, ArchitectEditor::objectsTab());
    EXPECT_EQ(sheet->model().placing, Furnishing::armchair);
    EXPECT_EQ(note(), QStringLiteral("Escolhe uma célula livre para a poltrona."));
    press(QStringLiteral("architectTab"));
    drive::choose(find<QComboBox>(QStringLiteral("hairstylePicker")), QStringLiteral("Sem cabelo"));
    find<QCheckBox>(QStringLiteral("glassesToggle"))->click();
    drive::settle();
    EXPECT_EQ(draft().architect.hairstyle, QStringLiteral("Sem cabelo"));
    EXPECT_FALSE(draft().architect.glasses);
    shot(QStringLiteral("architect-tab"));
}

TEST_F(Sheet, CatalogueSearchFiltersTheCards)
{
    press(QStringLiteral("objectsTab"));
    drive::type(find<QLineEdit>(QStringLiteral("searchField")), QStringLiteral("MESA"));
    QStringList shown;
    for (QPushButton *b : every<QPushButton>(sheet.get()))
        if (b->objectName().startsWith(QStringLiteral("card")) && b->isVisible())
            shown << b->accessibleName();
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Mesa de jogos"), QStringLiteral("Mesa")}));
    press(QStringLiteral("cardMesa"));
    EXPECT_TRUE(find(QStringLiteral("cardMesa"))->property("armed").toBool());
    shot(QStringLiteral("catalogue-search"));
}

TEST_F(Sheet, AFailedApprovalKeepsTheEditorOpenAndShowsTheError)
{
    delete sheet;
    Store broken(Store::Options{blockedFolder(dir.path()), &clock});
    broken.clearError();
    open(broken);
    press(QStringLiteral("reviewButton"));
    ASSERT_TRUE(sheet->approval());
    drive::click(need<QPushButton>(sheet->approval(), QStringLiteral("approveButton")));
    drive::settle();
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->approval());
    QMessageBox *alert = need<QMessageBox>(sheet, QString());
    EXPECT_EQ(alert->text(), QStringLiteral("Não foi possível guardar"));
    EXPECT_TRUE(broken.error());
    shot(QStringLiteral("failed"));
    delete sheet;
}

namespace {
// How far each item of a column stands below the one before it, measured
// from where the earlier one's content ends: an item stretched taller than
// its content (its text centred in the extra height) shows as a wider gap.
QList<int> gaps(QLayout *column)
{
    const auto natural = [](QLayoutItem *item) {
        return item->hasHeightForWidth() ? item->heightForWidth(item->geometry().width()) : item->sizeHint().height();
    };
    QList<int> out;
    QLayoutItem *previous = nullptr;
    for (int i = 0; i < column->count(); ++i) {
        QLayoutItem *item = column->itemAt(i);
        if (item->isEmpty() || item->spacerItem())
            continue;
        if (previous)
            out << item->geometry().top() - (previous->geometry().top() + natural(previous));
        previous = item;
    }
    return out;
}
} // namespace

TEST_F(Sheet, EachTabIsLaidOutAtItsOwnSpacingUnderTabsThatStayPut)
{
    sheet->model().change([](Studio &s) { s.objects.append(RoomObject(Furnishing::desk, 1, 1)); });
    sheet->refresh();
    auto *scroll = find<QScrollArea>(QStringLiteral("sidePanelScroll"));
    // Space 16, objects 14, the Architect's tab 18 (the panel's own column),
    // also with the catalogue filtered down to two cards.
    const struct {
        const char *tab, *page;
        int spacing;
        QString search;
    } cases[] = {
        {"spaceTab", "spacePage", 16, {}},
        {"objectsTab", "objectsPage", 14, {}},
        {"objectsTab", "objectsPage", 14, QStringLiteral("MESA")},
        {"architectTab", "architectPage", 18, {}},
    };
    for (const auto &c : cases) {
        press(QString::fromLatin1(c.tab));
        if (!c.search.isNull()) {
            find<QLineEdit>(QStringLiteral("searchField"))->clear();
            drive::type(find<QLineEdit>(QStringLiteral("searchField")), c.search);
        }
        drive::settle();
        QWidget *page = find<QWidget>(QString::fromLatin1(c.page));
        const QList<int> measured = gaps(page->layout());
        ASSERT_FALSE(measured.isEmpty());
        EXPECT_EQ(measured, QList<int>(measured.size(), c.spacing)) << c.page << " " << c.search.toStdString();

        // The page starts 18 below the tabs and 20 in from the panel's edge.
        QWidget *tab = find<QWidget>(QString::fromLatin1(c.tab));
        const QPoint tabAt = tab->mapTo(sheet, QPoint(0, 0));
        EXPECT_EQ(page->mapTo(sheet, QPoint(0, 0)).y() - (tabAt.y() + tab->height()), 18) << c.page;
        const int panel = find<QWidget>(QStringLiteral("sidePanel"))->mapTo(sheet, QPoint(0, 0)).x();
        EXPECT_EQ(page->mapTo(sheet, QPoint(0, 0)).x() - panel, 20);
        EXPECT_EQ(find<QWidget>(QStringLiteral("spaceTab"))->mapTo(sheet, QPoint(0, 0)).x() - panel, 20);
        // The tabs are not in the scrolling area: scrolled to its end, the
        // page moves and the tabs stay.
        EXPECT_FALSE(scroll->isAncestorOf(tab));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        drive::settle();
        EXPECT_EQ(tab->mapTo(sheet, QPoint(0, 0)), tabAt);
        scroll->verticalScrollBar()->setValue(0);
    }
}

// The plan worked from the keyboard alone: the arrows move the current cell
// (never off the plan), and Space or Return there does what a click does
// with the tool in hand.
TEST_F(Sheet, TheKeyboardWallsFurnishesAndMovesOnThePlan)
{
    drive::activate(sheet);
    FloorPlanView *view = plan();
    EXPECT_TRUE(view->focusPolicy() & Qt::TabFocus);
    // The tool's icon beside the note is said in words.
    const auto tool = [this] { return find<QLabel>(QStringLiteral("statusIcon"))->accessibleName(); };
    EXPECT_EQ(tool(), QStringLiteral("A selecionar"));
    view->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(view->hasFocus());
    const auto arrows = [&](int key, int times) {
        for (int i = 0; i < times; ++i)
            drive::key(view, key);
    };
    arrows(Qt::Key_Up, 3);
    arrows(Qt::Key_Left, 3);
    EXPECT_EQ(view->current(), (std::pair<qint64, qint64>(0, 0))) << "an arrow at the edge stays on the plan";

    // Walls down column 3, rows 1 to 3, a door in the middle.
    drive::choose(find<QComboBox>(QStringLiteral("buildToolPicker")), QStringLiteral("Parede"));
    view->setFocus(Qt::TabFocusReason);
    arrows(Qt::Key_Right, 3);
    for (int y = 1; y <= 3; ++y) {
        drive::key(view, Qt::Key_Down);
        drive::key(view, Qt::Key_Space);
    }
    drive::choose(find<QComboBox>(QStringLiteral("buildToolPicker")), QStringLiteral("Porta"));
    view->setFocus(Qt::TabFocusReason);
    drive::key(view, Qt::Key_Up);
    drive::key(view, Qt::Key_Return);
    ASSERT_TRUE(draft().partitions);
    ASSERT_EQ(draft().partitions->size(), 3);
    EXPECT_EQ(std::pair(draft().partitions->last().x, draft().partitions->last().y), (std::pair<qint64, qint64>(3, 2)));
    EXPECT_TRUE(draft().partitions->last().door);
    drive::choose(find<QComboBox>(QStringLiteral("buildToolPicker")), QStringLiteral("Selecionar"));

    // A desk placed on the current cell, then moved by the keyboard.
    press(QStringLiteral("objectsTab"));
    press(QStringLiteral("cardSecretária"));
    EXPECT_EQ(tool(), QStringLiteral("A colocar objetos"));
    view->setFocus(Qt::TabFocusReason);
    arrows(Qt::Key_Right, 2);
    drive::key(view, Qt::Key_Space);
    ASSERT_EQ(draft().objects.size(), 1);
    EXPECT_EQ(std::pair(draft().objects[0].x, draft().objects[0].y), (std::pair<qint64, qint64>(5, 2)));
    press(QStringLiteral("endToolButton"));
    press(QStringLiteral("objectRow0"));
    press(QStringLiteral("moveButton"));
    EXPECT_EQ(tool(), QStringLiteral("A mover o objeto"));
    view->setFocus(Qt::TabFocusReason);
    arrows(Qt::Key_Down, 2);
    drive::key(view, Qt::Key_Space);
    EXPECT_EQ(note(), QStringLiteral("Objeto movido."));
    EXPECT_EQ(std::pair(draft().objects[0].x, draft().objects[0].y), (std::pair<qint64, qint64>(5, 4)));
    shot(QStringLiteral("plan-keyboard"));
}

// What a reader hears of the Architect: the armed card and the floor's and
// the walls' colours as the checked choices of their groups, which piece
// the chosen panel's actions act on, and each outcome of the plan with the
// cell it happened on.
TEST_F(Sheet, TheArmedCardTheColoursAndEachPlacementAreHeard)
{
    drive::activate(sheet);
    const auto checked = [](QWidget *w) {
        QAccessibleInterface *heard = QAccessible::queryAccessibleInterface(w);
        return heard->role() == QAccessible::RadioButton && heard->state().checkable && heard->state().checked;
    };
    for (const QString &colour : {QStringLiteral("floorSwatchAreia"), QStringLiteral("wallSwatchSálvia")})
        EXPECT_TRUE(checked(find(colour))) << colour.toStdString();
    EXPECT_FALSE(checked(find(QStringLiteral("floorSwatchAzul"))));
    press(QStringLiteral("floorSwatchAzul"));
    EXPECT_TRUE(checked(find(QStringLiteral("floorSwatchAzul"))));
    EXPECT_FALSE(checked(find(QStringLiteral("floorSwatchAreia"))));
    QAccessibleInterface *floors = QAccessible::queryAccessibleInterface(find(QStringLiteral("floorSwatchAzul"))->parentWidget());
    EXPECT_EQ(floors->role(), QAccessible::Grouping);
    EXPECT_EQ(floors->text(QAccessible::Name), QStringLiteral("Chão"));

    press(QStringLiteral("objectsTab"));
    QPushButton *card = find(QStringLiteral("cardMesa de jogos"));
    EXPECT_FALSE(checked(card));
    card->setFocus(Qt::TabFocusReason);
    drive::key(card, Qt::Key_Return);
    EXPECT_TRUE(checked(card));
    EXPECT_FALSE(checked(find(QStringLiteral("cardSecretária"))));
    // Arming is said where the keyboard is.
    EXPECT_EQ(drive::heard(), QStringLiteral("Colocar mesa de jogos: clica numa célula livre."));

    // Put down twice from the keyboard: each time heard on the cell, with it.
    FloorPlanView *view = plan();
    view->setFocus(Qt::TabFocusReason);
    drive::key(view, Qt::Key_Right);
    const auto cellHeard = [view] {
        return QAccessible::queryAccessibleInterface(view)->focusChild()->text(QAccessible::Description);
    };
    EXPECT_EQ(cellHeard(), QStringLiteral("Área comum · 2, 1"));
    const QString placed = QStringLiteral("Mesa de jogos colocado. Podes colocar outro ou terminar a ferramenta.");
    drive::key(view, Qt::Key_Space);
    EXPECT_EQ(drive::heard(), placed);
    EXPECT_EQ(cellHeard(), QStringLiteral("Mesa de jogos · Área comum · 2, 1"));
    drive::key(view, Qt::Key_Down);
    EXPECT_EQ(cellHeard(), QStringLiteral("Área comum · 2, 2"));
    drive::key(view, Qt::Key_Space);
    EXPECT_EQ(drive::heard(), placed);
    EXPECT_EQ(cellHeard(), QStringLiteral("Mesa de jogos · Área comum · 2, 2"));
    // Refused on a taken cell: said there too.
    drive::key(view, Qt::Key_Space);
    EXPECT_EQ(drive::heard(), QStringLiteral("Esta célula está ocupada. Escolhe outra."));
    EXPECT_EQ(cellHeard(), QStringLiteral("Mesa de jogos · Área comum · 2, 2"));
    ASSERT_EQ(draft().objects.size(), 2);

    // "Mover" and the other actions say what they act on.
    press(QStringLiteral("endToolButton"));
    press(QStringLiteral("objectRow1"));
    for (const char *action : {"moveButton", "rotateButton", "removeButton", "duplicateButton"})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(find(QString::fromLatin1(action)))->text(QAccessible::Description),
                  QStringLiteral("Mesa de jogos · 2, 2"))
            << action;
}

// "Retirar" from the keyboard takes the chosen panel away: the keyboard goes
// to the row that now stands where the piece stood (the last row when it
// was the last), never passing by a control on its way out.
TEST_F(Sheet, RemovingAPieceLeavesTheKeyboardOnTheList)
{
    sheet->model().change([](Studio &s) {
        for (int x = 0; x < 3; ++x)
            s.objects.append(RoomObject(Furnishing::plant, x, 0));
    });
    sheet->refresh();
    drive::activate(sheet);
    press(QStringLiteral("objectsTab"));
    for (const auto &[row, heir] : {std::pair(1, 1), std::pair(1, 0)}) {
        QPushButton *pick = find(QStringLiteral("objectRow%1").arg(row));
        pick->setFocus(Qt::TabFocusReason);
        drive::key(pick, Qt::Key_Return);
        ASSERT_TRUE(find<QWidget>(QStringLiteral("chosenPanel"))->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), find(QStringLiteral("objectRow%1").arg(row))) << "the row keeps it";
        QPushButton *remove = find(QStringLiteral("removeButton"));
        remove->setFocus(Qt::TabFocusReason);
        FocusTrail trail(sheet);
        drive::key(remove, Qt::Key_Return);
        drive::settle();
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("objectRow%1").arg(heir));
        EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
        EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
        EXPECT_EQ(trail.names(), QStringList{QStringLiteral("objectRow%1").arg(heir)});
    }
    EXPECT_EQ(draft().objects.size(), 1);
}

// The side panel's tabs are one Tab stop, at the chosen tab, whether the
// keyboard comes from before them or back from the page under them; the
// arrows choose the tab beside.
TEST_F(Sheet, TheKeyboardComesIntoTheTabsAtTheChosenOne)
{
    drive::activate(sheet);
    const auto focused = [] { return QApplication::focusWidget(); };
    auto *pages = find<QScrollArea>(QStringLiteral("sidePanelScroll"));
    // The page's first stop, whatever the page holds.
    const auto firstOnPage = [&]() -> QWidget * {
        for (QWidget *w = find(QStringLiteral("architectTab"))->nextInFocusChain(); w != sheet; w = w->nextInFocusChain())
            if (pages->widget()->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
                return w;
        return nullptr;
    };
    ASSERT_EQ(sheet->model().tab, QStringLiteral("Espaço"));
    QWidget *first = firstOnPage();
    ASSERT_TRUE(first);
    first->setFocus(Qt::TabFocusReason);
    drive::key(first, Qt::Key_Backtab);
    EXPECT_EQ(focused(), find(QStringLiteral("spaceTab"))) << "back from the page";

    drive::key(focused(), Qt::Key_Right);
    EXPECT_EQ(sheet->model().tab, QStringLiteral("Objetos"));
    EXPECT_EQ(focused(), find(QStringLiteral("objectsTab")));
    find(QStringLiteral("reviewButton"))->setFocus(Qt::TabFocusReason);
    drive::key(focused(), Qt::Key_Tab);
    EXPECT_EQ(focused(), find(QStringLiteral("objectsTab"))) << "on from the work area";
    drive::key(focused(), Qt::Key_Tab);
    EXPECT_TRUE(pages->widget()->isAncestorOf(focused())) << "Tab leaves the tabs for the page";

    // Chosen by the editor itself (a piece clicked): the stop follows.
    sheet->model().tab = QStringLiteral("Arquiteto");
    sheet->refresh();
    firstOnPage()->setFocus(Qt::TabFocusReason);
    drive::key(focused(), Qt::Key_Backtab);
    EXPECT_EQ(focused(), find(QStringLiteral("architectTab")));
}
