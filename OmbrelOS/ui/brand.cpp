#include "ui/brand.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QBoxLayout>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPainterPathStroker>

TeravinMark::TeravinMark(QColor fill, QWidget *parent) : QWidget(parent), fill(fill) {}

QPainterPath TeravinMark::path(const QRectF &rect)
{
    auto at = [&rect](qreal x, qreal y) {
        return QPointF(rect.left() + x / 340.0 * rect.width(), rect.top() + y / 340.0 * rect.height());
    };
    // One open line: up the stem, round the corner into the top bar, down,
    // back left, down again, and a short bar to the right.
    QPainterPath line(at(100, 266));
    line.lineTo(at(100, 106));
    line.quadTo(at(100, 84), at(122, 84));
    line.lineTo(at(240, 84));
    line.lineTo(at(240, 142));
    line.lineTo(at(172, 142));
    line.lineTo(at(172, 206));
    line.lineTo(at(240, 206));

    QPainterPathStroker stroker;
    stroker.setWidth(rect.width() * 26.0 / 340.0);
    stroker.setCapStyle(Qt::RoundCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setMiterLimit(10);
    QPainterPath outline = stroker.createStroke(line);
    outline.setFillRule(Qt::WindingFill);
    return outline;
}

void TeravinMark::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path(QRectF(rect())), fill);
}

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF square(0, 0, size, size);
        const qreal corner = size * 72.0 / 340.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x14, 0x17, 0x1c));
        p.drawRoundedRect(square, corner, corner);
        p.fillPath(TeravinMark::path(square), Kit::color(Kit::Color::brand));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

TeravinWordmark::TeravinWordmark(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("teravinWordmark"));
    setAccessibleName(QStringLiteral("Teravin"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_name = Kit::plainLabel(QStringLiteral("teravin."), Kit::TextStyle::boldBody, this);
    m_mark = new TeravinMark(Kit::color(Kit::Color::brand), this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    row->addWidget(m_name, 0, Qt::AlignVCenter);
    // Assistive tools read the product name, not the drawing and the text.
    m_mark->setAccessibleName(QString());
    m_name->setAccessibleName(QStringLiteral("Teravin"));
    m_compact = true;
    setCompact(false);
}

void TeravinWordmark::setCompact(bool compact)
{
    if (compact == m_compact)
        return;
    m_compact = compact;
    // The name a little under twice the body's size (a little over it when
    // compact), the mark a little taller than its letters: both grow with
    // the desktop's text.
    m_name->setFont(Kit::font(Kit::TextStyle::boldBody, (compact ? 19.0 : 26.0) / 14));
    const int side = qRound(QFontInfo(m_name->font()).pixelSize() * 30.0 / 26);
    m_mark->setFixedSize(side, side);
}
