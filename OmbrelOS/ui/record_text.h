#pragma once
// A record's text (a name, a title, a subject) as every row shows it: laid
// out in its own direction, the one of its first strong letter, so that an
// Arabic or a Hebrew name reads from its right and a Portuguese one from its
// left; cut at its own end, where its reader stops ("…" on the left of a
// right-to-left name); and started at the row's leading edge whatever its
// script, so that the names of a list stand in one column.
#include <QString>
#include <Qt>

class QFontMetrics;
class QLabel;
class QPainter;
class QRect;

namespace Kit {

// The direction `text` is read in: that of its first strong letter, left to
// right for a text without one (figures, signs, nothing).
Qt::LayoutDirection textDirection(const QString &text);

// The edge every row starts its texts at: the application's leading edge,
// the left for a Portuguese screen, as an absolute alignment (one that a
// right-to-left text does not mirror).
Qt::Alignment rowEdge();

// `text` on one line of at most `width` pixels in `fm`'s font: whole when it
// fits, else cut at its logical end with "…" (which a right-to-left text
// shows at its left).
QString elideAtEnd(const QString &text, const QFontMetrics &fm, int width);

// Draws one line of a record's text in `box`, in the painter's font and pen:
// in the text's own direction (`direction`, when given, for a line cut from
// a longer text whose direction its first line set), at the row's leading
// edge, cut at its end where it is wider than the box. `vertical` places it
// in the box's height.
void drawRecordLine(QPainter &p, const QRect &box, const QString &text, Qt::Alignment vertical = Qt::AlignVCenter,
                    Qt::LayoutDirection direction = Qt::LayoutDirectionAuto);

// Makes a label that shows a record's text start at the row's leading edge
// whatever the script of its text (a label would otherwise move a
// right-to-left name to the other side of the row), keeping its vertical
// alignment.
void alignAsRecord(QLabel *label);

} // namespace Kit
