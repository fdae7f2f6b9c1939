/*
 * These tests drive two real screens, the hub of connection cards and the orders screen, by
 * finding widgets through their object names, typing and clicking, and then checking both what is
 * shown and what is stored. Each fixture adds to ConnectorScreen an open() that builds its view,
 * which a test must call before it looks for any widget. The hub is given callbacks that only
 * record being called, so its tests see which card leads where without the real setup screens. The
 * orders tests change data through the screen or directly in the store, and expect the screen to
 * follow in both cases.
 */
#include "connector_screen.h"
#include "drive.h"

#include "connections/order_register.h"
#include "connections/views/connections_view.h"
#include "connections/views/orders_view.h"
#include "records/reference.h"
#include "ui/kit.h"
#include "writes.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// ---- The hub -------------------------------------------------------------

struct Hub : ConnectorScreen {
    int calendars = 0, chats = 0;
    // One entry for each setup screen the hub asked for, in order: the setup's name and the space
    // it was asked for.
    QList<std::pair<QString, QUuid>> made;
    QPointer<ConnectionsView> hub;

    void open()
    {
        // The callbacks capture this fixture and write to its fields, so the view must not call
        // them once the fixture is gone.
        hub = new ConnectionsView(
            services(),
            [this](const QString &c, const QUuid &s, QWidget *p) -> QWidget * {
                made.append({c, s});
                // The label stands for a whole setup screen. Its text is the setup's name and its
                // parent is the widget the hub passed, so a test can find it inside the sheet and
                // tell which setup was built.
                auto *l = Kit::plainLabel(c, Kit::TextStyle::body, p);
                l->setObjectName(QStringLiteral("made"));
                return l;
            },
            [this] { ++calendars; }, [this] { ++chats; }, &window);
        hub->resize(860, 1400);
        hub->show();
        drive::settle();
    }
    // The names of the catalogue's entries on screen, or the end of the test.
    QStringList catalogue(Here at = {}) { return texts(needAll<QLabel>(hub.data(), QStringLiteral("plannedName"), at)); }
    void search(const QString &text)
    {
        auto *field = find<QLineEdit>(hub, "connectionsSearch");
        // Typing adds to what the field holds, so the previous query has to go first.
        field->clear();
        drive::type(field, text);
    }
};

TEST_F(Hub, ShowsTheSevenCardsAndTheAICardThatHandOverOrOpenASheet)
{
    open();
    const char *cards[] = {"cardCalendar", "cardMail", "cardMoloni", "cardShopify", "cardOrders", "cardFiles", "cardReminders"};
    QStringList titles;
    for (const char *c : cards)
        titles << find<QLabel>(find(hub, c), "cardTitle")->text();
    EXPECT_EQ(titles, (QStringList{"Calendários do computador", "E-mail", "Moloni", "Shopify", "Encomendas", "Ficheiros", "Notificações"}));
    // Two columns, read left to right.
    EXPECT_EQ(find(hub, "cardCalendar")->y(), find(hub, "cardMail")->y());
    EXPECT_LT(find(hub, "cardCalendar")->x(), find(hub, "cardMail")->x());
    EXPECT_EQ(find<QPushButton>(hub, "cardRemindersButton")->text(), QStringLiteral("Configurar"));
    EXPECT_EQ(find<QPushButton>(hub, "cardOrdersButton")->text(), QStringLiteral("Abrir"));
    snapshot(hub, QStringLiteral("connections-hub"));

    // The calendar and AI cards hand over to their callbacks: each counter goes up by one, no
    // sheet opens and no setup screen is built.
    drive::click(find<QPushButton>(hub, "cardCalendarButton"));
    drive::click(find<QPushButton>(hub, "cardOpenAIButton"));
    EXPECT_EQ(calendars, 1);
    EXPECT_EQ(chats, 1);
    EXPECT_FALSE(hub->sheet());
    EXPECT_TRUE(made.isEmpty());

    const std::pair<const char *, const char *> sheets[] = {{"cardMail", "mail"},       {"cardMoloni", "moloni"},
                                                           {"cardShopify", "shopify"}, {"cardOrders", "orders"},
                                                           {"cardFiles", "files"},     {"cardReminders", "reminders"}};
    for (const auto &[card, setup] : sheets) {
        // The button's name is the card's name plus "Button". The temporary QByteArray lives until
        // the end of the whole statement, so the pointer from constData() stays valid during the
        // search.
        drive::click(find<QPushButton>(hub, QByteArray(QByteArray(card) + "Button").constData()));
        ASSERT_TRUE(hub->sheet()) << card;
        EXPECT_EQ(hub->setup(), QString::fromLatin1(setup));
        EXPECT_EQ(made.last(), std::make_pair(QString::fromLatin1(setup), space));
        EXPECT_EQ(find<QLabel>(hub->sheet(), "made")->text(), QString::fromLatin1(setup));
        EXPECT_TRUE(hub->sheet()->isVisible());
        EXPECT_EQ(hub->sheet()->size(), QSize(760, 680));
        drive::click(find<QPushButton>(hub->sheet(), "connectionSheetClose"));
        // Closing must clear both the sheet and the setup name, so that the next card starts from
        // a hub with nothing open.
        EXPECT_FALSE(hub->sheet()) << card;
        EXPECT_EQ(hub->setup(), QString());
    }
    // Reopening builds the screen afresh.
    drive::click(find<QPushButton>(hub, "cardOrdersButton"));
    // Six screens came from the loop and the seventh from opening the orders card again, so the
    // first orders screen was not kept for reuse.
    EXPECT_EQ(made.size(), 7);
    drive::click(find<QPushButton>(hub->sheet(), "connectionSheetClose"));
    EXPECT_EQ(calendars, 1);
    EXPECT_EQ(chats, 1);
}

TEST_F(Hub, CatalogueSearchMatchesNameAndCategoryWithAccents)
{
    open();
    EXPECT_EQ(catalogue().size(), 22);
    EXPECT_EQ(catalogue().first(), QStringLiteral("Google Drive"));
    EXPECT_EQ(catalogue().last(), QStringLiteral("Codex"));
    // "Outlook · OAuth" does not contain "mail", and none of the four names found for "ia"
    // contains "ia", so those matches come from the category. Capitals make no difference, but
    // accents do: "GESTÃO" finds four entries and "gestao" none.
    const std::pair<QString, QStringList> cases[] = {
        {QStringLiteral("mail"), {"Gmail · OAuth", "Outlook · OAuth", "Mailchimp"}},
        {QStringLiteral("ia"), {"Figma", "Adobe", "Claude", "Codex"}},
        {QStringLiteral("GESTÃO"), {"monday", "Notion", "Asana", "Trello"}},
        {QStringLiteral("gestao"), {}},
        {QStringLiteral("envelope"), {}},
    };
    for (const auto &[query, expected] : cases) {
        search(query);
        // An entry the search leaves out is not made at all.
        if (expected.isEmpty())
            EXPECT_TRUE(absent<QLabel>(hub.data(), QStringLiteral("plannedName"))) << query.toStdString();
        else
            EXPECT_EQ(catalogue(), expected) << query.toStdString();
    }
    search(QStringLiteral(" "));
    // A query of nothing but a space counts as no query and brings the whole catalogue back.
    EXPECT_EQ(catalogue().size(), 22);
    EXPECT_TRUE(find<QLineEdit>(hub, "connectionsSearch")->isVisible());
}

// ---- The orders screen ---------------------------------------------------

struct Orders : ConnectorScreen {
    QPointer<OrdersView> view;
    void open()
    {
        view = new OrdersView(services(), &window);
        view->resize(700, 900);
        view->show();
        drive::settle();
    }
    // Types into the fields without clearing them, so both must be empty beforehand; a caller that
    // left text there has to clear it first.
    void add(const QString &title, const QString &reference)
    {
        drive::type(find<QLineEdit>(view, "ordersTitle"), title);
        drive::type(find<QLineEdit>(view, "ordersReference"), reference);
        drive::click(find<QPushButton>(view, "ordersAdd"));
        drive::settle();
    }
    // Cards are numbered from 0 in the order shown, so the same number can mean another order
    // after one is added.
    QWidget *card(int i, Here at = {}) { return find(view, QStringLiteral("orderCard%1").arg(i), at); }
    // Puts an imported order straight into the store, as the screen itself offers only manual
    // entry. Passing {} still sets the items, to an empty list, which is not the same as an order
    // whose items were never set.
    void importOne(QList<OrderLine> items)
    {
        LocalOrder o(QStringLiteral("#1001"), QStringLiteral("#1001"), clock.now());
        o.externalID = QStringLiteral("loja.myshopify.com:1");
        o.shop = QStringLiteral("loja.myshopify.com");
        o.status = QStringLiteral("Em preparação");
        o.items = items;
        o.total = QStringLiteral("12.50");
        o.currency = QStringLiteral("EUR");
        o.financialStatus = QStringLiteral("PAID");
        updated(*store, [&](WorkspaceData &w) { OrderRegister::importOrders(w, {o}, clock.now()); });
        drive::settle();
    }
};

TEST_F(Orders, AddsManualOrdersFirstAndShowsImportedOnesReadOnly)
{
    open();
    auto *addButton = find<QPushButton>(view, "ordersAdd");
    drive::type(find<QLineEdit>(view, "ordersTitle"), QStringLiteral("   "));
    // A title of spaces alone does not count as a title, so nothing can be added.
    EXPECT_FALSE(addButton->isEnabled());
    find<QLineEdit>(view, "ordersTitle")->clear();

    // The import comes before the manual order, so finding the manual one at index 0 shows that it
    // was put in front and not appended.
    importOne({});
    add(QStringLiteral("  Ana · bolos "), QStringLiteral(" R-7 "));
    const QList<LocalOrder> orders = *data().orders;
    ASSERT_EQ(orders.size(), 2);
    // The title is trimmed, but the reference is stored exactly as typed.
    EXPECT_EQ(orders[0].title, QStringLiteral("Ana · bolos"));
    EXPECT_EQ(orders[0].reference, QStringLiteral(" R-7 "));
    EXPECT_EQ(orders[0].status, QStringLiteral("Por tratar"));
    EXPECT_TRUE(find<QLineEdit>(view, "ordersTitle")->text().isEmpty());

    // The manual order: first, with a picker; the imported one: status as text.
    EXPECT_EQ(find<QLabel>(card(0), "orderOrigin")->text(), QStringLiteral(" R-7  · Manual"));
    auto *picker = find<QComboBox>(card(0), "orderStatus");
    EXPECT_EQ(drive::entries(picker),
              (QStringList{"Por tratar", "Em preparação", "Enviada", "Entregue", "Cancelada"}));
    // An imported order's status belongs to the shop, so its card has no picker to change it with.
    EXPECT_TRUE(every<QComboBox>(card(1)).isEmpty());
    EXPECT_EQ(find<QLabel>(card(1), "orderStatusText")->text(), QStringLiteral("Em preparação"));
    EXPECT_EQ(find<QLabel>(card(1), "orderTotal")->text(), QStringLiteral("12.50 EUR"));
    EXPECT_EQ(find<QLabel>(card(1), "orderPayment")->text(), QStringLiteral("Pagamento Shopify: PAID"));
    // The imported order has an empty item list and so a button counting 0; the manual order has
    // no list at all and gets no button.
    EXPECT_EQ(find<QToolButton>(card(1), "orderItems")->text(), QStringLiteral("Artigos · 0"));
    EXPECT_TRUE(every<QToolButton>(card(0)).isEmpty());

    drive::choose(picker, QStringLiteral("Enviada"));
    drive::settle();
    EXPECT_EQ(data().orders->at(0).status, QStringLiteral("Enviada"));
    // The picker is looked up again instead of using the earlier pointer, since the change of
    // status may have rebuilt the card.
    EXPECT_EQ(find<QComboBox>(card(0), "orderStatus")->currentText(), QStringLiteral("Enviada"));
    snapshot(view, QStringLiteral("orders"));
}

TEST_F(Orders, TheTaskButtonCreatesOnceAndReopensOrRelinks)
{
    open();
    add(QStringLiteral("Ana"), QStringLiteral("R-1"));
    drive::click(find<QPushButton>(card(0), "orderTask"));
    drive::settle();
    ASSERT_TRUE(view->editor());
    // A copy of the link, kept so that it can be compared after the task has been deleted and the
    // order linked to another.
    const std::optional<QUuid> linked = data().orders->at(0).taskID;
    ASSERT_TRUE(linked);
    // This points into the stored list, so it is read only here, before the store is changed
    // again.
    const WorkTask *task = firstWithId(data().tasks, linked);
    ASSERT_TRUE(task);
    EXPECT_EQ(task->title, QStringLiteral("Tratar encomenda R-1"));
    EXPECT_EQ(task->detail, QStringLiteral("Ana\nOrigem: Registo manual"));
    view->editor()->reject();
    drive::settle();
    // Dismissing the editor does not undo the task: it was stored and linked before the editor
    // closed, so the button now offers to open it.
    EXPECT_EQ(find<QPushButton>(card(0), "orderTask")->text(), QStringLiteral("Abrir tarefa"));

    // Archived: reopened, not recreated.
    updated(*store, [&](WorkspaceData &w) { w.tasks.last().archived = true; });
    drive::settle();
    const qsizetype tasks = data().tasks.size();
    drive::click(find<QPushButton>(card(0), "orderTask"));
    drive::settle();
    ASSERT_TRUE(view->editor());
    // The same count as before the click means the archived task was opened again and no second
    // one made.
    EXPECT_EQ(data().tasks.size(), tasks);
    view->editor()->reject();
    drive::settle();

    // Deleted: a new task, relinked.
    updated(*store, [&](WorkspaceData &w) { w.tasks.removeLast(); });
    drive::settle();
    drive::click(find<QPushButton>(card(0), "orderTask"));
    drive::settle();
    ASSERT_TRUE(view->editor());
    // A different id alone could be a dangling link, so the next check also requires a task with
    // that id to exist.
    EXPECT_NE(data().orders->at(0).taskID, linked);
    EXPECT_TRUE(firstWithId(data().tasks, data().orders->at(0).taskID));
    view->editor()->reject();
    drive::settle();
}

} // namespace
