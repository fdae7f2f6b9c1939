#include "ui/sideways_scroll.h"

#include "ui/focus.h"

#include <QEvent>
#include <QScrollBar>
#include <algorithm>

namespace Kit {

SidewaysScroll::SidewaysScroll(QWidget *content, QWidget *parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setWidget(content);
    content->setAutoFillBackground(false);
    // Its height follows what the content asks for.
    content->installEventFilter(this);
    tabThrough(this);
}

int SidewaysScroll::heightForWidth(int width) const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    const int least = content->minimumSizeHint().width();
    const int laid = std::max(width, least);
    const int height = content->hasHeightForWidth() ? content->heightForWidth(laid) : content->sizeHint().height();
    const int bar = width < least ? horizontalScrollBar()->sizeHint().height() : 0;
    return std::max(height, content->minimumSizeHint().height()) + bar;
}

QSize SidewaysScroll::sizeHint() const
{
    const QWidget *content = widget();
    const int width = content ? content->sizeHint().width() : 0;
    return QSize(width, heightForWidth(width));
}

QSize SidewaysScroll::minimumSizeHint() const
{
    // As narrow as a scroll bar's arrows allow; as tall as the content
    // at the width it has now.
    const int bar = horizontalScrollBar()->minimumSizeHint().width();
    return QSize(bar, heightForWidth(width()));
}

void SidewaysScroll::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The bar came or went, or the content's lines changed with the width.
    if (height() != heightForWidth(width()))
        updateGeometry();
}

bool SidewaysScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

} // namespace Kit
