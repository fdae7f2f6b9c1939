/*
 * Hands out a space's finance book, and changes a copy that is stored back only once the change
 * returns.
 */
#include "finance/book.h"

const FinanceData FinanceBook::financial(const WorkspaceData &space) { return space.finance ? *space.finance : FinanceData(); }

void FinanceBook::editFinance(WorkspaceData &space, const std::function<void(FinanceData &)> &change)
{
    FinanceData book = financial(space);
    change(book);
    space.finance = std::move(book);
}
