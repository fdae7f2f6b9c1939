#include "dashboard/views/dashboard_card.h"

#include "ui/lines_label.h"

#include <QBoxLayout>

DashboardCard::DashboardCard(QWidget *parent, int spacing, int margin, int radius, double lightness)
    : Kit::Panel(parent, radius, lightness), m_column(new QVBoxLayout)
{
    // The content stays at the top of a card made taller than it (a row of
    // cards of one height) by the space after it. A top-aligned layout
    // would do the same but lays wrapped lines out at its preferred width
    // and cuts them.
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(margin, margin, margin, margin);
    outer->setSpacing(0);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(spacing);
    outer->addLayout(m_column);
    outer->addStretch(1);
    // As tall as its content at the width it gets: wrapped lines make it
    // taller than its size hint, which a Maximum policy would cut.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

namespace DashboardKit {

QWidget *empty(const QString &title, const QString &detail, QWidget *parent)
{
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("emptyState"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 15, 0, 15);
    column->setSpacing(8);
    // Empty cards stand side by side: the title wraps between words too.
    QLabel *heading = Kit::plainLabel(title, Kit::TextStyle::headline, block);
    heading->setWordWrap(true);
    column->addWidget(heading);
    QLabel *text = Kit::secondaryLabel(detail, Kit::TextStyle::callout, block);
    text->setWordWrap(true);
    column->addWidget(text);
    return block;
}

QLabel *rowText(const QString &text, Kit::TextStyle style, int maxLines, Kit::Color color, QWidget *parent)
{
    auto *label = new Kit::LinesLabel(text, Kit::font(style), maxLines, parent);
    Kit::setTextColor(label, color);
    return label;
}

QWidget *symbolText(const QString &symbol, const QString &text, Kit::TextStyle style, Kit::Color color,
                    QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    QLabel *label = Kit::plainLabel(text, style, row);
    Kit::setTextColor(label, color);
    auto *icon = new QLabel(row);
    const int size = label->fontMetrics().height();
    icon->setPixmap(Kit::symbolIcon(symbol, size, Kit::color(color)).pixmap(size, size));
    // A longer text wraps under itself beside the symbol rather than widen
    // its card (larger text on a narrow section).
    label->setWordWrap(true);
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    return row;
}

} // namespace DashboardKit
