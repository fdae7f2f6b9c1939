#pragma once
// Finance entries as a compact table of six fixed-width columns, one row
// per entry in the order given. It never sorts or filters; clicking an
// entry's title calls `edit` with that entry, and nothing else reacts.
// Only the rows in view are made, however many entries it is given.
#include "finance/finance.h"

#include <QScrollArea>
#include <functional>

namespace Kit {
class LazyRows;
}

class FinanceGridView : public QScrollArea {
    Q_OBJECT
public:
    FinanceGridView(const QList<FinanceEntry> &entries, std::function<void(const FinanceEntry &)> edit,
                    QWidget *parent = nullptr);

    // Shows these entries instead; rows whose entry is unchanged stay.
    void setEntries(const QList<FinanceEntry> &entries);

    // Column widths, in order: document, entity, type, amount, payment, due.
    static QList<int> columnWidths();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    QWidget *row(const Row &entry, QWidget *parent);
    static QStringList cells(const FinanceEntry &entry);

    QList<FinanceEntry> m_entries;
    std::function<void(const FinanceEntry &)> m_edit;
    QWidget *m_table = nullptr;
    Kit::LazyRows *m_rows = nullptr;
};
