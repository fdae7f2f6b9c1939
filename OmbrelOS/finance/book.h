#pragma once
// The finance book of a space as the screens and imports change it.
#include "finance/finance.h"
#include "world/workspace.h"

#include <functional>

namespace FinanceBook {
// The book, or an empty one when the space has none yet. Read only: its
// lists are the world's own, shared, and a loop over them as they come
// (`for (… : financial(space).entries)`) would otherwise copy them whole.
const FinanceData financial(const WorkspaceData &space);
// Changes the book in place, creating it when absent.
void editFinance(WorkspaceData &space, const std::function<void(FinanceData &)> &change);
} // namespace FinanceBook
