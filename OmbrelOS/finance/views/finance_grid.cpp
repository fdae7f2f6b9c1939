#include "finance/views/finance_grid.h"

#include "finance/money.h"
#include "finance/screen.h"
#include "ui/buttons.h"
#include "ui/kit.h"
#include "ui/panel.h"

#include <QBoxLayout>
#include <QFrame>
#include <QScrollBar>

namespace {

const QList<Qt::Alignment> alignments{Qt::AlignLeft, Qt::AlignLeft, Qt::AlignHCenter,
                                      Qt::AlignHCenter, Qt::AlignHCenter, Qt::AlignHCenter};

QFrame *divider()
{
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: rgba(255, 255, 255, 30); border: none;"));
    return line;
}

QHBoxLayout *rowLayout()
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);
    return row;
}

void addCell(QHBoxLayout *row, QWidget *cell, int column)
{
    cell->setFixedWidth(FinanceGridView::columnWidths().at(column));
    if (auto *label = qobject_cast<QLabel *>(cell))
        label->setAlignment(alignments.at(column) | Qt::AlignVCenter);
    row->addWidget(cell, 0, Qt::AlignVCenter);
}

} // namespace

QList<int> FinanceGridView::columnWidths() { return {230, 150, 80, 120, 130, 120}; }

FinanceGridView::FinanceGridView(const QList<FinanceEntry> &entries, std::function<void(const FinanceEntry &)> edit,
                                 QWidget *parent)
    : QScrollArea(parent), m_entries(entries), m_edit(std::move(edit))
{
    setObjectName(QStringLiteral("financeGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(false);

    auto *table = new Kit::Panel(nullptr, 10, 9 / 255.0);
    table->setObjectName(QStringLiteral("financeGridTable"));
    auto *stack = new QVBoxLayout(table);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->setSizeConstraint(QLayout::SetFixedSize);

    auto *header = rowLayout();
    const QStringList titles{QStringLiteral("Documento"), QStringLiteral("Entidade"), QStringLiteral("Tipo"),
                             QStringLiteral("Valor"),     QStringLiteral("Pagamento"), QStringLiteral("Vencimento")};
    for (int c = 0; c < titles.size(); ++c)
        addCell(header, Kit::secondaryLabel(titles.at(c), Kit::TextStyle::caption), c);
    stack->addLayout(header);
    stack->addWidget(divider());

    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const FinanceEntry &e = m_entries.at(i);
        const QString key = uuidText(e.id);
        auto *row = rowLayout();
        auto *title = new Kit::RowButton(e.title, QStringLiteral("financeGridTitle-") + key);
        connect(title, &QPushButton::clicked, this, [this, i] {
            if (m_edit)
                m_edit(m_entries.at(i));
        });
        addCell(row, title, 0);
        const QStringList cells{e.entity, FinanceKinds::label(e.kind), Money::format(e.cents),
                                PaymentStates::label(e.state),
                                e.due ? FinanceScreen::dateText(*e.due) : QStringLiteral("\u2014")};
        for (int c = 0; c < cells.size(); ++c) {
            QLabel *cell = Kit::plainLabel(cells.at(c));
            cell->setObjectName(QStringLiteral("financeGridCell%1-").arg(c + 2) + key);
            addCell(row, cell, c + 1);
        }
        stack->addLayout(row);
        stack->addWidget(divider());
    }
    setWidget(table);
    // Tall enough for every row: only the sideways direction scrolls.
    setFixedHeight(table->sizeHint().height() + horizontalScrollBar()->sizeHint().height());
}
