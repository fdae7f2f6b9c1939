#include "ui/symbol_drawings.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTransform>

namespace Kit::Drawings {

namespace {

QPainterPath box(qreal x, qreal y, qreal w, qreal h, qreal radius = 0)
{
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    else
        path.addRect(QRectF(x, y, w, h));
    return path;
}

// The band `width` wide around `path`, joined round.
QPainterPath outline(const QPainterPath &path, qreal width)
{
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setJoinStyle(Qt::RoundJoin);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(path);
}

// A block with a grid of windows cut out and a door open at its foot.
QPainterPath block(const QRectF &r, const QList<qreal> &columns, const QList<qreal> &rows, qreal door)
{
    QPainterPath shape = box(r.x(), r.y(), r.width(), r.height(), 1);
    for (qreal x : columns)
        for (qreal y : rows)
            shape = shape.subtracted(box(x, y, 2.2, 2.2));
    return shape.subtracted(box(door, r.bottom() - 3, 2.2, 3.5));
}

// A sparkle: four points joined by curves that bow towards the centre.
QPainterPath sparkle(qreal cx, qreal cy, qreal r)
{
    const qreal k = r * 0.16;
    QPainterPath path;
    path.moveTo(cx, cy - r);
    path.quadTo(cx + k, cy - k, cx + r, cy);
    path.quadTo(cx + k, cy + k, cx, cy + r);
    path.quadTo(cx - k, cy + k, cx - r, cy);
    path.quadTo(cx - k, cy - k, cx, cy - r);
    path.closeSubpath();
    return path;
}

// A book standing on the shelf line: its cover, with two bands across the
// spine cut out.
QPainterPath book(qreal w, qreal h)
{
    QPainterPath shape = box(0, -h, w, h, 0.8);
    shape = shape.subtracted(box(1.1, -h + 2.6, w - 2.2, 1.2));
    return shape.subtracted(box(1.1, -4, w - 2.2, 1.2));
}

} // namespace

void officeBuildings(QPainter &p)
{
    QPainterPath shape = block(QRectF(2.5, 2.5, 11, 19), {4.7, 9.1}, {5, 8.6, 12.2}, 6.9);
    shape.addPath(block(QRectF(15, 8.5, 6.5, 13), {17.15}, {11, 14.5}, 17.15));
    p.drawPath(shape);
}

void buildingsInCircle(QPainter &p)
{
    QPainterPath ring;
    ring.addEllipse(QPointF(12, 12), 11, 11);
    QPainterPath hole;
    hole.addEllipse(QPointF(12, 12), 9.4, 9.4);
    p.drawPath(ring.subtracted(hole));
    p.save();
    p.translate(12, 12.3);
    p.scale(0.6, 0.6);
    p.translate(-12, -12);
    officeBuildings(p);
    p.restore();
}

void booksStanding(QPainter &p)
{
    QPainterPath shape = book(5, 17.5).translated(2.5, 21.5);
    shape.addPath(book(4.5, 19).translated(8.7, 21.5));
    // The last one leans against the others, its foot away from them.
    QTransform lean;
    lean.translate(22, 21.5);
    lean.rotate(-16);
    shape.addPath(lean.map(book(4, 15).translated(-4, 0)));
    p.drawPath(shape);
}

void mortarboard(QPainter &p)
{
    QPainterPath board;
    board.moveTo(12, 3.5);
    board.lineTo(23, 8.5);
    board.lineTo(12, 13.5);
    board.lineTo(1, 8.5);
    board.closeSubpath();
    // The crown under the board, a gap apart from it.
    QPainterPath crown;
    crown.moveTo(5.5, 9);
    crown.lineTo(5.5, 16.2);
    crown.cubicTo(5.5, 20, 18.5, 20, 18.5, 16.2);
    crown.lineTo(18.5, 9);
    crown.closeSubpath();
    crown = crown.subtracted(board.united(outline(board, 3)));
    // The tassel hangs from the board's far corner.
    const QPainterPath tassel = box(20.3, 9, 1.3, 6.5).united(box(19.6, 14.8, 2.7, 3.6, 0.8));
    p.drawPath(board.united(crown).united(tassel));
}

void briefcase(QPainter &p)
{
    QPainterPath handle = outline(box(8, 3, 8, 6, 1.8), 2);
    QPainterPath body = box(2, 7.5, 20, 13.5, 2.5);
    // The seam between lid and case, broken by the clasp.
    body = body.subtracted(box(2, 12.4, 20, 1.3)).subtracted(box(9.2, 10.4, 5.6, 5.2, 1));
    body.addPath(box(10.3, 11.4, 3.4, 3.2, 0.7));
    p.drawPath(handle.united(body));
}

void sparkles(QPainter &p)
{
    QPainterPath shape = sparkle(10, 13.5, 9);
    shape.addPath(sparkle(18.5, 5, 4.2));
    shape.addPath(sparkle(19.5, 18.8, 3.2));
    p.drawPath(shape);
}

} // namespace Kit::Drawings
