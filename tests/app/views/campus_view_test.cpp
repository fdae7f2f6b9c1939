/*
 * Exercises the campus sheet through its widgets and accessibility objects, against a Store kept
 * in a temporary folder. The fixture opens the sheet over a host window; the tests find parts by
 * object name, act on them through the drive helpers, then read the outcome from the store's
 * world. Sheets are held in a QPointer, since creating, opening or restoring a space closes and
 * deletes the sheet, while changing a symbol, removing and recovering leave it open. The file
 * panels are replaced by callbacks that answer with a path set beforehand.
 */
#include "testing.h"
#include "drive.h"
#include "store_fixtures.h"

#include "world/campus.h"
#include "app/views/campus_view.h"
#include "ui/kit.h"
#include "ui/space_icon_picker.h"
#include "world/campus.h"
#include "world/store.h"
#include "world/world_codec.h"
#include "writes.h"

#include <QAccessible>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

namespace {

class CampusViewTest : public ::testing::Test, public Lookups<> {
protected:
    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{folder(), &clock});
        drive::follow(*store);
        // Stops the set-up before the next line: spaces is an optional, and its first entry is
        // dereferenced there and taken as the personal office.
        ASSERT_FALSE(store->error());
        personal = store->world().spaces->first().id;
        host.resize(900, 760);
        host.show();
        drive::settle();
    }

    // A subfolder rather than dir itself, so the copies the tests write to dir stay outside the
    // folder that the store uses and that is searched for backups.
    QString folder() const { return dir.path() + QStringLiteral("/Teravin-Beta"); }

    // The sheet as the main window opens it, with the file panels answered
    // by the test.
    QPointer<CampusView> open()
    {
        auto *view = new CampusView(*store, &host);
        CampusView::FilePanels panels;
        // An empty chosenFile plays a panel the user cancelled: chosen is then not called. The
        // proposed name is noted in both cases.
        panels.save = [this](QWidget *, const QString &proposed, CampusView::Chosen chosen) {
            proposedName = proposed;
            if (!chosenFile.isEmpty())
                chosen(chosenFile);
        };
        panels.open = [this](QWidget *, CampusView::Chosen chosen) {
            if (!chosenFile.isEmpty())
                chosen(chosenFile);
        };
        view->setFilePanels(panels);
        Kit::openSheet(view);
        drive::settle();
        return view;
    }

    // A space made as the screen makes it, then opened.
    QUuid addShop()
    {
        // The space is built before the commit, so its id is known here and can be opened and
        // returned once the lambda has run.
        const CampusSpace shop = Campus::newSpace(QStringLiteral("Loja"), QStringLiteral("Vendas"),
                                                        QStringLiteral("leaf"));
        EXPECT_TRUE(committed(*store, [&](World &w) { Campus::addSpace(w, shop); }));
        // Makes the shop the active space. The removal test counts on this when it expects the
        // personal office to take over.
        opened(*store, shop.id);
        return shop.id;
    }

    // In the host, where the sheet opens.
    const QObject *lookIn() const override { return &host; }
    static QWidget *card(QWidget *view, const QUuid &id, Here at = {})
    {
        // The id is part of the card's object name, so a card is found by its space and not by its
        // position in the sheet.
        return find(view, QStringLiteral("spaceCard:") + uuidText(id), at);
    }
    // A failed ASSERT leaves this helper and not the test that called it, so tests check the state
    // they need after calling it.
    static void act(QAccessibleInterface *on, const QString &action)
    {
        ASSERT_TRUE(on && on->actionInterface());
        ASSERT_TRUE(on->actionInterface()->actionNames().contains(action)) << action.toStdString();
        on->actionInterface()->doAction(action);
        drive::settle();
    }
    static QString text(QWidget *parent, const QString &name, Here at = {}) { return need<QLabel>(parent, name, at)->text(); }
    static void type(QLineEdit *field, const QString &typed)
    {
        field->setFocus();
        drive::type(field, typed);
    }
    // Presses a button of the alert the view shows.
    static void answer(QWidget *view, const QString &button, Here at = {})
    {
        // The alert is searched for below the view and not among the top-level windows, so this
        // relies on the view being its ancestor.
        auto *box = find<QMessageBox>(view, QString(), at);
        ASSERT_TRUE(box->isVisible());
        drive::click(find<QPushButton>(box, button, at));
    }
    QList<QUuid> spaceIDs() const { return pluck(store->world().spaces, &CampusSpace::id); }

    // The order of these members matters. They are destroyed in reverse: host goes first and takes
    // an open sheet with it while the store that sheet refers to is alive, then the store goes
    // before the clock it points to and the folder it writes in.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    QWidget host;
    QUuid personal;
    QString chosenFile;
    QString proposedName;
};

// The twelve space symbols as a user reads and hears them.
QStringList spokenSymbols()
{
    // Built from the picker's own list, so a comparison with a menu checks the order of the
    // entries as well as their words.
    QStringList out;
    for (const QString &s : SpaceIconPicker::symbols())
        out << Kit::symbolWords(s);
    return out;
}

} // namespace

TEST_F(CampusViewTest, CreatingASpaceOpensItAndClosesTheSheet)
{
    QPointer<CampusView> view = open();
    auto *name = find<QLineEdit>(view, QStringLiteral("spaceNameField"));
    auto *create = find<QPushButton>(view, QStringLiteral("createSpace"));
    EXPECT_FALSE(create->isEnabled());
    // Blanks alone are no name: the button has to stay disabled.
    type(name, QStringLiteral("   "));
    EXPECT_FALSE(create->isEnabled());
    type(name, QStringLiteral("Loja  "));
    EXPECT_TRUE(create->isEnabled());
    type(find<QLineEdit>(view, QStringLiteral("spacePurposeField")), QStringLiteral("Vendas"));
    drive::click(find(view, QStringLiteral("symbol:camera")));
    int published = 0;
    // Connected after the form is filled in, just before the press, so the count covers what the
    // press itself publishes.
    QObject::connect(store.get(), &Store::worldChanged, [&] { ++published; });
    drive::click(create);
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(published, 1); // made and opened in one commit

    const World &w = store->world();
    // The personal office and the new space. The new one is appended, hence last() below.
    ASSERT_EQ(w.spaces->size(), 2);
    const CampusSpace &shop = w.spaces->last();
    // The name was typed with two blanks after it, and they are not stored.
    EXPECT_EQ(shop.name, QStringLiteral("Loja"));
    EXPECT_EQ(shop.purpose, QStringLiteral("Vendas"));
    EXPECT_EQ(shop.symbol, QStringLiteral("camera"));
    // personal is an optional flag: a space made here stores an explicit false and does not leave
    // it empty.
    EXPECT_EQ(shop.personal, std::optional<bool>(false));
    EXPECT_EQ(w.activeSpaceID, shop.id);
    // The world keeps the active space's name beside its id, and opening a space has to move both.
    EXPECT_EQ(w.spaceName, QStringLiteral("Loja"));

    view = open();
    QWidget *shopCard = card(view, shop.id);
    ASSERT_NE(shopCard, nullptr);
    EXPECT_EQ(text(shopCard, QStringLiteral("spaceName")), QStringLiteral("Loja"));
    // A new space is not an empty room: its plan is 10 by 8 and already holds six objects.
    EXPECT_EQ(text(shopCard, QStringLiteral("planSummary")), QStringLiteral("10 × 8 · 6 objetos"));
    EXPECT_EQ(text(shopCard, QStringLiteral("activeMark")), QStringLiteral("Estás aqui"));
    EXPECT_TRUE(find(shopCard, QStringLiteral("removeSpace"))->isEnabled());
    // The personal office is never offered for removal.
    QWidget *office = card(view, personal);
    ASSERT_NE(office, nullptr);
    EXPECT_TRUE(absent(office, QStringLiteral("activeMark")));
    EXPECT_TRUE(absent(office, QStringLiteral("removeSpace")));
}

TEST_F(CampusViewTest, ACreationTheWorldRefusesKeepsTheFormOpen)
{
    // Resetting the optional differs from emptying the list: the world then has nowhere to add a
    // space, which makes the creation fail.
    ASSERT_TRUE(committed(*store, [](World &w) { w.spaces.reset(); }));
    QPointer<CampusView> view = open();
    auto *name = find<QLineEdit>(view, QStringLiteral("spaceNameField"));
    type(name, QStringLiteral("Loja"));
    drive::click(find(view, QStringLiteral("createSpace")));

    // Has to come before the next line: name points into the sheet and would dangle had the sheet
    // closed.
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(name->text(), QStringLiteral("Loja"));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(*store->error(), QStringLiteral("Este mundo não tem uma lista de espaços: o espaço não foi criado."));
    // The refused creation must not make the list on its own either.
    EXPECT_FALSE(store->world().spaces);
}

TEST_F(CampusViewTest, PressingACardOpensThatSpaceEvenTheActiveOne)
{
    // The shop is now active, so the first press below is a real change and the second one meets a
    // space already active.
    addShop();
    QPointer<CampusView> view = open();
    drive::click(find(card(view, personal), QStringLiteral("openSpace")));
    EXPECT_TRUE(view.isNull());
    EXPECT_EQ(store->world().activeSpaceID, personal);

    // A marker. The active id is the same before and after the second press, so the message being
    // cleared is what shows in the store that the press opened the space.
    store->setMessage(QStringLiteral("Guardado."));
    view = open();
    drive::click(find(card(view, personal), QStringLiteral("openSpace")));
    EXPECT_TRUE(view.isNull());
    EXPECT_FALSE(store->message());
    EXPECT_EQ(store->world().activeSpaceID, personal);
}

TEST_F(CampusViewTest, TheSymbolMenuChangesTheSpaceAndKeepsTheSheetOpen)
{
    const QUuid shop = addShop();
    QPointer<CampusView> view = open();
    auto *menu = find<QMenu>(card(view, shop), QStringLiteral("symbolMenu"));
    EXPECT_EQ(pluck(menu->actions(), &QAction::text), spokenSymbols());

    // Triggering the action runs what choosing the entry does, without showing the menu first.
    find<QAction>(menu, QStringLiteral("symbol:heart"))->trigger();
    drive::settle();
    EXPECT_EQ(store->world().space(shop)->symbol, QStringLiteral("heart"));
    ASSERT_FALSE(view.isNull());

    // The personal office stays the personal office under another symbol:
    // it still offers no removal, where the shop still does.
    find<QAction>(find<QMenu>(card(view, personal), QString()), QStringLiteral("symbol:leaf"))->trigger();
    drive::settle();
    EXPECT_EQ(store->world().space(personal)->symbol, QStringLiteral("leaf"));
    EXPECT_TRUE(absent(card(view, personal), QStringLiteral("removeSpace")));
    EXPECT_TRUE(find(card(view, shop), QStringLiteral("removeSpace"))->isEnabled());
}

// What a screen reader finds under "Alterar ícone": a menu button named by
// its space, whose open menu is its child, an entry for each symbol.
TEST_F(CampusViewTest, TheSymbolMenuIsOnTheAccessibilityBus)
{
    const QUuid shop = addShop();
    QPointer<CampusView> view = open();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(find(card(view, shop), QStringLiteral("changeSymbol")));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("Alterar ícone"));
    EXPECT_EQ(button->text(QAccessible::Description), QStringLiteral("Loja"));
    // The menu exists already but is not reported while closed. It becomes the button's one child
    // when shown and leaves again once closed, as the last check of this test confirms.
    EXPECT_EQ(button->childCount(), 0);

    act(button, QAccessibleActionInterface::showMenuAction());
    auto *menu = find<QMenu>(card(view, shop), QStringLiteral("symbolMenu"));
    ASSERT_TRUE(menu->isVisible());
    EXPECT_TRUE(button->state().expanded);
    ASSERT_EQ(button->childCount(), 1);
    QAccessibleInterface *list = button->child(0);
    // Comparing pointers works because Qt keeps one accessible interface for each object and hands
    // out the same one on a second query.
    ASSERT_EQ(list, QAccessible::queryAccessibleInterface(menu));
    EXPECT_EQ(list->role(), QAccessible::PopupMenu);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Alterar ícone"));
    // Two lists, so that order and words are checked in one comparison, and exactly one checked
    // entry in the other.
    QStringList entries, checked;
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *entry = list->child(i);
        EXPECT_EQ(entry->role(), QAccessible::MenuItem);
        EXPECT_EQ(entry->parent(), list);
        EXPECT_TRUE(entry->state().checkable);
        entries << entry->text(QAccessible::Name);
        if (entry->state().checked)
            checked << entry->text(QAccessible::Name);
    }
    // In words, the space's own symbol ("leaf") the one checked.
    EXPECT_EQ(entries, spokenSymbols());
    EXPECT_EQ(checked, QStringList{QStringLiteral("Folha")});
    menu->close();
    drive::settle();
    EXPECT_EQ(button->childCount(), 0);
}

TEST_F(CampusViewTest, AScreenReaderChoosesASymbolThroughTheEntrysAction)
{
    const QUuid shop = addShop();
    QPointer<CampusView> view = open();
    QAccessibleInterface *button = QAccessible::queryAccessibleInterface(find(card(view, shop), QStringLiteral("changeSymbol")));
    ASSERT_TRUE(button);
    // Pressing opens the menu just as the show-menu action does, so a screen reader that offers
    // the press alone still gets to the entries.
    act(button, QAccessibleActionInterface::pressAction());
    ASSERT_EQ(button->childCount(), 1);
    QAccessibleInterface *list = button->child(0);
    QAccessibleInterface *heart = nullptr;
    for (int i = 0; i < list->childCount(); ++i)
        if (list->child(i)->text(QAccessible::Name) == QStringLiteral("Coração"))
            heart = list->child(i);
    // Stays null when no entry has that spoken name, and the test ends here before the action is
    // asked of it.
    ASSERT_TRUE(heart);
    // Taken before the choice and held in a QPointer, because choosing may hide the menu or delete
    // it with a rebuilt card. The check below accepts either.
    QPointer<QMenu> menu = find<QMenu>(card(view, shop), QStringLiteral("symbolMenu"));
    act(heart, QAccessibleActionInterface::pressAction());
    EXPECT_EQ(store->world().space(shop)->symbol, QStringLiteral("heart"));
    EXPECT_FALSE(menu && menu->isVisible()); // chosen, so gone
    ASSERT_FALSE(view.isNull());
}

// From the keyboard: Return opens "Alterar ícone" as Space does, on the
// space's own symbol, so that the arrows go on from it.
TEST_F(CampusViewTest, ReturnOpensTheSymbolMenuOnTheSpacesSymbol)
{
    const QUuid shop = addShop(); // "leaf"
    QPointer<CampusView> view = open();
    // Qt gives a widget the keyboard focus only in an active window, so this has to precede
    // setFocus.
    drive::activate(view);
    auto *button = find<QPushButton>(card(view, shop), QStringLiteral("changeSymbol"));
    QPointer<QMenu> menu = find<QMenu>(card(view, shop), QStringLiteral("symbolMenu"));
    button->setFocus(Qt::TabFocusReason);
    drive::key(button, Qt::Key_Return);
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeAction(), find<QAction>(menu, QStringLiteral("symbol:leaf")));
    // One step down from "leaf" is "music.note". Had the menu opened with no current entry, the
    // arrow would have started at the top of the list.
    drive::key(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeAction(), find<QAction>(menu, QStringLiteral("symbol:music.note")));
    drive::key(menu, Qt::Key_Return);
    EXPECT_EQ(store->world().space(shop)->symbol, QStringLiteral("music.note"));
    EXPECT_FALSE(menu && menu->isVisible());
}

TEST_F(CampusViewTest, RemovingAsksFirstThenArchivesAndRecoveringBringsItBack)
{
    const QUuid shop = addShop();
    QPointer<CampusView> view = open();

    drive::click(find(card(view, shop), QStringLiteral("removeSpace")));
    answer(view, QStringLiteral("cancelRemoval"));
    // Cancelling leaves both spaces in their order. The card is looked up again for the second
    // attempt, in case the sheet has rebuilt it.
    EXPECT_EQ(spaceIDs(), (QList<QUuid>{personal, shop}));

    drive::click(find(card(view, shop), QStringLiteral("removeSpace")));
    answer(view, QStringLiteral("confirmRemoval"));
    ASSERT_FALSE(view.isNull());
    EXPECT_EQ(spaceIDs(), QList<QUuid>{personal});
    ASSERT_TRUE(store->world().archivedSpaces);
    EXPECT_EQ(store->world().archivedSpaces->size(), 1);
    // The removed space was active: the personal office is now.
    EXPECT_EQ(store->world().activeSpaceID, personal);
    EXPECT_EQ(text(card(view, personal), QStringLiteral("activeMark")), QStringLiteral("Estás aqui"));
    EXPECT_TRUE(absent(view, QStringLiteral("spaceCard:") + uuidText(shop)));

    // The removed spaces start folded away.
    QWidget *rows = find(view, QStringLiteral("archivedSpaces"));
    // The lookup gives hidden widgets too, which lets the test tell rows folded away from rows not
    // made.
    EXPECT_FALSE(rows->isVisible());
    drive::click(find(view, QStringLiteral("archivedToggle")));
    EXPECT_TRUE(rows->isVisible());
    QWidget *row = find(view, QStringLiteral("archivedRow:") + uuidText(shop));
    EXPECT_EQ(text(row, QStringLiteral("spaceName")), QStringLiteral("Loja"));
    drive::click(find(row, QStringLiteral("recover")));

    ASSERT_FALSE(view.isNull());
    // The recovered space returns behind the personal office with the id it had.
    EXPECT_EQ(spaceIDs(), (QList<QUuid>{personal, shop}));
    // The list of removed spaces remains, now empty, and its toggle disappears from the sheet with
    // the last row.
    EXPECT_TRUE(store->world().archivedSpaces->isEmpty());
    // Recovering does not open the space, although it was active when it was removed.
    EXPECT_EQ(store->world().activeSpaceID, personal);
    EXPECT_NE(card(view, shop), nullptr);
    EXPECT_TRUE(absent(view, QStringLiteral("archivedToggle")));
}

TEST_F(CampusViewTest, RemovalWaitsForARunningAgent)
{
    const QUuid shop = addShop();
    QPointer<CampusView> view = open();
    // The run's task and agent ids are new and match no record, so the run's own state is what
    // holds the removal back. It is written to the active space, the shop.
    AgentRun run(newId(), newId(), QStringLiteral("modelo"), Instant{0});
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.runs = QList<AgentRun>{run}; }));
    drive::settle();
    EXPECT_FALSE(find(card(view, shop), QStringLiteral("removeSpace"))->isEnabled());

    // A run waiting for review no longer blocks the removal, so the button has to come back
    // without reopening the sheet.
    ASSERT_TRUE(updated(*store, [](WorkspaceData &d) { d.runs->first().state = RunState::review; }));
    drive::settle();
    EXPECT_TRUE(find(card(view, shop), QStringLiteral("removeSpace"))->isEnabled());
}

TEST_F(CampusViewTest, ExportsTheCampusAndRestoresItAfterConfirmation)
{
    addShop();
    // Noted before "Extra" is added, to compare with the spaces after the restore.
    const QList<QUuid> exported = spaceIDs();
    chosenFile = dir.path() + QStringLiteral("/copia.json");
    QPointer<CampusView> view = open();
    drive::click(find(view, QStringLiteral("exportCopy")));
    EXPECT_EQ(proposedName, QStringLiteral("Teravin-campus.json"));
    ASSERT_TRUE(QFile::exists(chosenFile));
    ASSERT_FALSE(view.isNull());

    // Change the world, then think better of the restore once.
    ASSERT_TRUE(committed(*store, [](World &w) {
        Campus::addSpace(w, Campus::newSpace(QStringLiteral("Extra"), QString(), QStringLiteral("heart")));
    }));
    // The encoded world is compared as a whole, so a change in a part this test does not name
    // would show too.
    const QByteArray changed = WorldCodec::encode(store->world());
    drive::click(find(view, QStringLiteral("restoreCopy")));
    answer(view, QStringLiteral("cancelRestore"));
    EXPECT_EQ(WorldCodec::encode(store->world()), changed);
    // Backups are made by a restore that goes ahead: a cancelled one leaves none.
    EXPECT_TRUE(backups(folder()).isEmpty());
    ASSERT_FALSE(view.isNull());

    drive::click(find(view, QStringLiteral("restoreCopy")));
    answer(view, QStringLiteral("confirmRestore"));
    EXPECT_TRUE(view.isNull());
    // The sheet closes on confirmation, while the restore may still be running, so the world is
    // read only after this wait.
    drive::until([&] { return !store->restoring(); }, 30000, "the restore to end");
    EXPECT_FALSE(store->error());
    EXPECT_EQ(spaceIDs(), exported);
    EXPECT_EQ(backups(folder()).size(), 1); // the replaced world
}

TEST_F(CampusViewTest, ACopyWithAnUndrawablePlanIsRefusedAndChangesNothing)
{
    World copy = store->world();
    // copy is a separate value, so the store's own world keeps its plan. The file can still be
    // decoded; the width of 25 is what gets the copy refused.
    copy.spaces->first().studio.width = 25;
    chosenFile = dir.path() + QStringLiteral("/larga.json");
    QFile file(chosenFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(WorldCodec::encode(copy, true));
    // Closing writes out what QFile has buffered, so the restore reads a complete file.
    file.close();
    const QByteArray before = WorldCodec::encode(store->world());

    QPointer<CampusView> view = open();
    drive::click(find(view, QStringLiteral("restoreCopy")));
    answer(view, QStringLiteral("confirmRestore"));
    drive::until([&] { return !store->restoring(); }, 30000, "the restore to end");

    // The sheet closes on confirmation here as well, so the refusal is reported through the
    // store's error and not in the form.
    EXPECT_TRUE(view.isNull());
    ASSERT_TRUE(store->error());
    EXPECT_EQ(*store->error(), QStringLiteral("A cópia contém uma planta ou identificação de espaço inválida."));
    EXPECT_EQ(WorldCodec::encode(store->world()), before);
    // The copy is refused before the current world is set aside, so there is no backup.
    EXPECT_TRUE(backups(folder()).isEmpty());
}
