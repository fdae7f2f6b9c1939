/*
 * Reads the workspace's optional parts as copies, empty when absent, and passes order work to
 * helpers that change its lists.
 */
#include "records/workspace.h"
#include "records/json_impl.h"

FinanceData WorkspaceData::financial() const { return finance ? *finance : FinanceData(); }

void WorkspaceData::editFinance(const std::function<void(FinanceData &)> &change)
{
    // Works on a copy: if `change` throws, `finance` stays as it was, absent included.
    FinanceData book = financial();
    change(book);
    finance = std::move(book);
}

QList<WorkClient> WorkspaceData::customerList() const { return clients ? *clients : QList<WorkClient>(); }

QList<Knowledge> WorkspaceData::memory() const { return knowledge ? *knowledge : QList<Knowledge>(); }

void WorkspaceData::importOrders(const QList<LocalOrder> &incoming)
{
    importOrdersInto(orders, incoming);
    // Stamped even for an empty `incoming`.
    shopifyUpdated = Clock::system().now();
}

void WorkspaceData::taskForOrder(const QUuid &orderID) { taskForOrderIn(orders, tasks, orderID); }

JSON_RECORD_IMPL(WorkspaceData)
