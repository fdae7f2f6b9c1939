/*
 * Keeps a space's order register: merges shop imports into it and creates the task that follows up
 * an order. Both functions change the caller's lists in place and link orders to tasks by id
 * alone.
 */
#include "connections/orders.h"
#include "core/json_impl.h"
#include "records/reference.h"

#include <algorithm>

LocalOrder::LocalOrder(QString title, QString reference, Instant date)
    : id(newId()), title(std::move(title)), reference(std::move(reference)), date(date)
{
}

void importOrdersInto(std::optional<QList<LocalOrder>> &orders, const QList<LocalOrder> &incoming)
{
    // Works on a copy written back at the end, so even an empty import turns an absent register
    // into an empty list.
    QList<LocalOrder> list = orders.value_or(QList<LocalOrder>());
    for (const LocalOrder &in : incoming) {
        // Without this test an order with no key would equal the first hand-typed one, since two
        // empty optionals compare equal.
        const auto found = !in.externalID ? list.end()
                                          : std::find_if(list.begin(), list.end(),
                                                         [&](const LocalOrder &o) { return o.externalID == in.externalID; });
        if (found == list.end()) {
            list.append(in);
            continue;
        }
        const QUuid keptId = found->id;
        const std::optional<QUuid> keptTask = found->taskID;
        *found = in;
        found->id = keptId;
        found->taskID = keptTask;
    }
    orders = std::move(list);
}

void taskForOrderIn(std::optional<QList<LocalOrder>> &orders, QList<WorkTask> &tasks, const QUuid &orderID)
{
    if (!orders)
        return;
    const auto order = std::find_if(orders->begin(), orders->end(), [&](const LocalOrder &o) { return o.id == orderID; });
    if (order == orders->end())
        return;
    if (firstWithId(tasks, order->taskID))
        return;

    WorkTask task(QStringLiteral("Tratar encomenda ") + order->reference);
    task.detail = order->title + QStringLiteral("\nOrigem: ") + order->shop.value_or(QStringLiteral("Registo manual"));
    // The id must be copied before the task is moved into the list.
    order->taskID = task.id;
    tasks.append(std::move(task));
}

JSON_RECORD_IMPL(OrderLine)
JSON_RECORD_IMPL(LocalOrder)

RECORD_MEMBERS_IMPL(LocalOrder)
