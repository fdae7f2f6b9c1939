/*
 * These tests pin down how an order is read from and written to JSON, how a batch of imported
 * orders is merged into the register, and how a follow-up task is made for an order. The import
 * and follow-up functions work on plain values passed by reference, an optional list of orders and
 * a list of tasks, so each test builds those, calls the function and reads the same variables
 * back. An import matches orders by externalID, while a follow-up task is looked up through the
 * order's own taskID.
 */
#include "json_cases.h"

#include "connections/orders.h"
#include "records/task.h"

using namespace testing_json;

namespace {
// Holds just the five keys a manual order writes, so the cases below can add one optional key or
// take away one required key and change nothing else.
const QByteArray kStored = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"#1001","reference":"#1001",)"
                           R"("status":"Em preparação","date":760000000})";

LocalOrder shopOrder(const char *key, const char *status)
{
    LocalOrder o(QStringLiteral("#1"), QStringLiteral("#1"), Instant{10});
    // A null key leaves externalID as the constructor set it, which gives the order without a key
    // that an import can match to nothing.
    if (key)
        o.externalID = QString::fromLatin1(key);
    o.shop = QStringLiteral("loja.myshopify.com");
    // The statuses contain accented letters such as those of "Em preparação", so they must be read
    // as UTF-8, not as Latin-1 like the key.
    o.status = QString::fromUtf8(status);
    return o;
}
} // namespace

TEST(LocalOrder, ManualOrderWritesFiveKeysAndImportsRoundTrip)
{
    const LocalOrder manual(QStringLiteral("Ana · bolos"), QStringLiteral(" R-7 "), Instant{1});
    EXPECT_EQ(manual.status, QStringLiteral("Por tratar"));
    // Fields that were never set, such as items, total or taskID, are left out of the JSON
    // altogether rather than written as null.
    EXPECT_EQ(keysOf(json::encode(manual)), (QStringList{"date", "id", "reference", "status", "title"}));

    LocalOrder o = shopOrder("loja.myshopify.com:99", "Processada");
    o.items = QList<OrderLine>{{QStringLiteral("Caneca"), 2}, {QStringLiteral("Prato"), 1}};
    o.total = QStringLiteral("12.50");
    o.currency = QStringLiteral("EUR");
    o.financialStatus = QStringLiteral("PAID");
    o.fulfillment = QStringLiteral("FULFILLED");
    o.updated = Instant{20.5};
    o.taskID = newId();
    const QByteArray j = json::encode(o);
    // Comparing the two encodings catches any written field that decoding loses, because it would
    // be missing the second time.
    EXPECT_EQ(json::encode(json::decode<LocalOrder>(j)), j);

    // A null list reads as no list, while [] reads as a list that is there and empty; the two must
    // stay apart.
    const LocalOrder nullItems = json::decode<LocalOrder>(withKey(kStored, "items", "null"));
    EXPECT_FALSE(nullItems.items);
    const LocalOrder noItems = json::decode<LocalOrder>(withKey(kStored, "items", "[]"));
    EXPECT_TRUE(noItems.items && noItems.items->isEmpty());
}

TEST(LocalOrder, BadOrderFailsAtItsPath)
{
    // Each broken order stands second, after a valid one, so every expected path starts with [1].
    // In the quantity case the first item is valid and 1.5 is not a whole number, hence items[1].
    expectFailures<QList<LocalOrder>>({
        {withoutKey(kStored, "status"), "[1].status"},
        {withKey(kStored, "status", "3"), "[1].status"},
        {withoutKey(kStored, "reference"), "[1].reference"},
        {withKey(kStored, "items", R"([{"name":"a","quantity":1},{"name":"b","quantity":1.5}])"), "[1].items[1].quantity"},
        {withKey(kStored, "items", R"([{"quantity":1}])"), "[1].items[0].name"},
        {withKey(kStored, "taskID", "\"12\""), "[1].taskID"},
    }, secondAfter(kStored));
}

TEST(OrderImport, CreatesTheRegisterEvenWhenNothingCameIn)
{
    std::optional<QList<LocalOrder>> orders;
    // Even an empty batch turns an absent register into an empty one.
    importOrdersInto(orders, {});
    ASSERT_TRUE(orders);
    EXPECT_TRUE(orders->isEmpty());
}

TEST(OrderImport, ReimportKeepsIdAndTaskAndTakesEverythingElse)
{
    LocalOrder stored = shopOrder("s:1", "Em preparação");
    stored.taskID = newId();
    const LocalOrder manual(QStringLiteral("Manual"), QStringLiteral("M"), Instant{0});
    std::optional<QList<LocalOrder>> orders = QList<LocalOrder>{manual, stored};

    // This order has the same key but an id of its own and no task, so the checks below show
    // whether the stored id and link survive the merge.
    LocalOrder again = shopOrder("s:1", "Processada");
    again.items = QList<OrderLine>{{QStringLiteral("Novo"), 3}};
    again.total = QStringLiteral("9.90");
    importOrdersInto(orders, {again});

    ASSERT_EQ(orders->size(), 2);
    EXPECT_EQ((*orders)[0].id, manual.id);
    const LocalOrder &m = (*orders)[1];
    EXPECT_EQ(m.id, stored.id);
    EXPECT_EQ(m.taskID, stored.taskID);
    EXPECT_EQ(m.status, QStringLiteral("Processada"));
    EXPECT_EQ(m.total, QStringLiteral("9.90"));
    EXPECT_EQ(m.items->size(), 1);
}

TEST(OrderImport, FirstMatchWinsDuplicatesInOneImportCollapseAndKeylessAppend)
{
    LocalOrder first = shopOrder("dup", "A");
    LocalOrder second = shopOrder("dup", "B");
    std::optional<QList<LocalOrder>> orders = QList<LocalOrder>{first, second};

    const LocalOrder keyless = shopOrder(nullptr, "K");
    LocalOrder n1 = shopOrder("new", "N1");
    n1.taskID = newId();
    const LocalOrder n2 = shopOrder("new", "N2");
    // Traced from [A, B]: the first keyless order is appended as K, C replaces A and leaves B
    // alone, N1 is appended, N2 then matches the N1 just added, and the second keyless order is
    // appended although it equals the first. The result is C, B, K, N2, K.
    importOrdersInto(orders, {keyless, shopOrder("dup", "C"), n1, n2, keyless});

    EXPECT_EQ(pluck(*orders, &LocalOrder::status), (QStringList{"C", "B", "K", "N2", "K"}));
    EXPECT_EQ((*orders)[0].id, first.id);
    // N2 updated the entry that N1 had created, so the id is still N1's.
    EXPECT_EQ((*orders)[3].id, n1.id);
    EXPECT_EQ((*orders)[3].taskID, n1.taskID); // a new order keeps its own link
}

TEST(OrderFollowUp, CreatesOneTaskAndRelinksOnlyWhenItsTaskIsGone)
{
    LocalOrder manual(QStringLiteral("Bolo de anos"), QStringLiteral(""), Instant{0});
    LocalOrder fromShop = shopOrder("s:2", "X");
    fromShop.title = QStringLiteral("#1002");
    fromShop.reference = QStringLiteral("#1002");
    LocalOrder emptyShop = shopOrder("s:3", "X");
    // An order with a shop key but no shop name gets an empty origin line, not "Registo manual".
    emptyShop.shop = QString();
    std::optional<QList<LocalOrder>> orders = QList<LocalOrder>{manual, fromShop, emptyShop};
    QList<WorkTask> tasks;

    taskForOrderIn(orders, tasks, manual.id);
    // The second call finds the task the first one linked and adds nothing.
    taskForOrderIn(orders, tasks, manual.id);
    ASSERT_EQ(tasks.size(), 1);
    // The reference is empty, so the title ends in the space that comes before it.
    EXPECT_EQ(tasks[0].title, QStringLiteral("Tratar encomenda "));
    EXPECT_EQ(tasks[0].detail, QStringLiteral("Bolo de anos\nOrigem: Registo manual"));
    EXPECT_EQ(tasks[0].owner, QStringLiteral("Tu"));
    EXPECT_EQ(tasks[0].status, WorkStatus::todo);
    EXPECT_EQ((*orders)[0].taskID, tasks[0].id);

    taskForOrderIn(orders, tasks, fromShop.id);
    taskForOrderIn(orders, tasks, emptyShop.id);
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ(tasks[1].title, QStringLiteral("Tratar encomenda #1002"));
    EXPECT_EQ(tasks[1].detail, QStringLiteral("#1002\nOrigem: loja.myshopify.com"));
    EXPECT_EQ(tasks[2].detail, QStringLiteral("#1\nOrigem: "));

    // An archived task still counts; a deleted one is replaced and relinked.
    tasks[0].archived = true;
    taskForOrderIn(orders, tasks, manual.id);
    EXPECT_EQ(tasks.size(), 3);
    // This removes the manual order's task and leaves two, so a size of three below means that
    // exactly one new task was appended.
    tasks.removeFirst();
    taskForOrderIn(orders, tasks, manual.id);
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_EQ((*orders)[0].taskID, tasks.last().id);

    // Unknown order or no register: nothing changes.
    taskForOrderIn(orders, tasks, newId());
    // Unlike an import, asking for a task must not create the register.
    std::optional<QList<LocalOrder>> none;
    taskForOrderIn(none, tasks, manual.id);
    EXPECT_EQ(tasks.size(), 3);
    EXPECT_FALSE(none);
}
