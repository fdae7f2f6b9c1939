/*
 * Applies the shared order routines to one space, passing them its own order and task lists.
 */
#include "connections/order_register.h"

void OrderRegister::importOrders(WorkspaceData &space, const QList<LocalOrder> &incoming, Instant at)
{
    importOrdersInto(space.orders, incoming);
    space.shopifyUpdated = at;
}

void OrderRegister::taskForOrder(WorkspaceData &space, const QUuid &orderID)
{
    taskForOrderIn(space.orders, space.tasks, orderID);
}
