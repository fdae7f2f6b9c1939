#pragma once
// Finance entries as a compact table of six fixed-width columns, one row
// per entry in the order given. It never sorts or filters; clicking an
// entry's title calls `edit` with that entry, and nothing else reacts.
#include "finance/finance.h"

#include <QScrollArea>
#include <functional>

class FinanceGridView : public QScrollArea {
    Q_OBJECT
public:
    FinanceGridView(const QList<FinanceEntry> &entries, std::function<void(const FinanceEntry &)> edit,
                    QWidget *parent = nullptr);

    // Column widths, in order: document, entity, type, amount, payment, due.
    static QList<int> columnWidths();

private:
    QList<FinanceEntry> m_entries;
    std::function<void(const FinanceEntry &)> m_edit;
};
