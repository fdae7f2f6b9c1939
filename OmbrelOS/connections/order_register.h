#pragma once
// The order register of a space: merging an import and making the
// follow-up task of an order.
#include "world/workspace.h"

namespace OrderRegister {
// Merges `incoming` and records `at` as the moment of the shop's last import.
void importOrders(WorkspaceData &space, const QList<LocalOrder> &incoming, Instant at);
void taskForOrder(WorkspaceData &space, const QUuid &orderID);
} // namespace OrderRegister
