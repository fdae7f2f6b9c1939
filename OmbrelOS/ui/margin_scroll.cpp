#include "ui/margin_scroll.h"

#include "ui/focus.h"

#include <QBoxLayout>
#include <QEvent>
#include <QScrollBar>

MarginScroll::MarginScroll(QWidget *content, const QMargins &margins, QWidget *parent)
    : QScrollArea(parent), m_column(new QVBoxLayout(content)), m_margins(margins)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_column->setContentsMargins(margins);
    setWidget(content);
    // Never wider than the viewport: the column wraps instead.
    content->setMinimumWidth(10);
    // The bar comes and goes with the content's height as well as with the
    // area's: follow the bar itself.
    verticalScrollBar()->installEventFilter(this);
    Kit::tabThrough(this);
}

bool MarginScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitMargins();
    return QScrollArea::eventFilter(watched, event);
}

void MarginScroll::fitMargins()
{
    const int bar = verticalScrollBar()->isVisibleTo(this) ? verticalScrollBar()->sizeHint().width() : 0;
    QMargins wanted = m_margins;
    wanted.setRight(std::max(0, m_margins.right() - bar));
    if (m_column->contentsMargins() != wanted)
        m_column->setContentsMargins(wanted);
}
