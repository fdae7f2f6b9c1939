/*
 * Moves the second group between the first group's line and a line below it as the row's width
 * changes. Each resize compares the width with what both groups need side by side, and arrange
 * moves the box only when the answer differs.
 */
#include "ui/two_line_row.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <algorithm>

namespace Kit {

TwoLineRow::TwoLineRow(QWidget *parent)
    : QWidget(parent), m_column(new QVBoxLayout(this)), m_line(new QHBoxLayout), m_firstBox(new QWidget(this)),
      m_secondBox(new QWidget(this)), m_first(new QHBoxLayout(m_firstBox)), m_second(new QHBoxLayout(m_secondBox))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->addLayout(m_line);
    for (QHBoxLayout *group : {m_first, m_second})
        group->setContentsMargins(0, 0, 0, 0);
    m_line->setContentsMargins(0, 0, 0, 0);
    m_line->addWidget(m_firstBox);
    m_line->addWidget(m_secondBox, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TwoLineRow::minimumSizeHint() const
{
    // Two lines at the least: the wider group's width, and the height the
    // row has as it stands.
    const int width = std::max(m_firstBox->minimumSizeHint().width(), m_secondBox->minimumSizeHint().width());
    return QSize(width, m_column->minimumSize().height());
}

void TwoLineRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // With minimum widths of 120 and 200 and a spacing of 6, a width of 326 keeps one line and 325
    // breaks it.
    const int oneLine = m_firstBox->minimumSizeHint().width() + m_line->spacing() + m_secondBox->minimumSizeHint().width();
    arrange(event->size().width() >= oneLine);
}

void TwoLineRow::arrange(bool oneLine)
{
    if (oneLine == m_oneLine)
        return;
    m_oneLine = oneLine;
    // Only one layout holds the box; removing it from the other does nothing.
    m_line->removeWidget(m_secondBox);
    m_column->removeWidget(m_secondBox);
    if (oneLine)
        m_line->addWidget(m_secondBox, 1);
    else
        m_column->addWidget(m_secondBox);
    // The height has changed, so the parent layout must ask again.
    updateGeometry();
}

} // namespace Kit
