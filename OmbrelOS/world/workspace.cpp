#include "world/workspace.h"
#include "core/json_impl.h"
#include "records/reference.h"

FinanceData WorkspaceData::financial() const { return finance ? *finance : FinanceData(); }

void WorkspaceData::editFinance(const std::function<void(FinanceData &)> &change)
{
    FinanceData book = financial();
    change(book);
    finance = std::move(book);
}

QList<WorkClient> WorkspaceData::customerList() const { return clients ? *clients : QList<WorkClient>(); }

const WorkClient *WorkspaceData::firstClient(const QUuid &id) const { return clients ? firstWithId(*clients, id) : nullptr; }

const WorkClient *WorkspaceData::activeClient(const QUuid &id) const
{
    if (clients)
        for (const WorkClient &c : *clients)
            if (c.id == id && !c.archived)
                return &c;
    return nullptr;
}

void WorkspaceData::importOrders(const QList<LocalOrder> &incoming)
{
    importOrdersInto(orders, incoming);
    shopifyUpdated = Clock::system().now();
}

void WorkspaceData::taskForOrder(const QUuid &orderID) { taskForOrderIn(orders, tasks, orderID); }

JSON_RECORD_IMPL(WorkspaceData)
