#pragma once
// What the size tests judge a screen or a sheet by: widgets past the side of
// what holds them, controls out of reach, and how a text is shown (whole,
// cut with "…", or cut off).
#include "need.h"
#include "ui/lines_label.h"
#include "ui/screen_fit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QList>
#include <QStringList>
#include <QWidget>

namespace screen_checks {

inline QString describe(const QWidget *w)
{
    QString text;
    if (auto *label = qobject_cast<const QLabel *>(w))
        text = label->text();
    else if (auto *button = qobject_cast<const QAbstractButton *>(w))
        text = button->text();
    // The nearest named widget around it, to find an unnamed one by.
    QString within;
    for (const QWidget *up = w->parentWidget(); up && within.isEmpty(); up = up->parentWidget())
        if (!up->objectName().startsWith(QLatin1String("qt_")))
            within = up->objectName();
    return QStringLiteral("%1 %2 \"%3\" in %4")
        .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40), within);
}

// Strips that scroll across with the grid under them, without a bar of
// their own: the table editor's column headers.
inline const QStringList scrolledWithAGrid{QStringLiteral("columnHeaders")};

// Widgets that stick out sideways past what holds them: past the viewport of
// the nearest scrolling area, or past the window or sheet itself. A scroll
// bar covers them, the window cuts them, or the user has to scroll a form
// sideways to read it. Only the cells of a grid (an item view) and what
// scrolls with them, and a window's or a sheet's content on a screen too
// narrow for it, may lie beyond the side, where their area scrolls to them.
inline QStringList pastTheSide(QWidget *root)
{
    QStringList out;
    for (QWidget *w : every(root)) {
        if (!w->isVisibleTo(root) || w->width() == 0)
            continue;
        QWidget *frame = root;
        for (QWidget *up = w->parentWidget(); up && up != root; up = up->parentWidget())
            if (auto *area = qobject_cast<QAbstractScrollArea *>(up->parentWidget()); area && area->viewport() == up) {
                const bool sideways = qobject_cast<QAbstractItemView *>(area) || qobject_cast<Kit::WholeScroll *>(area);
                frame = (sideways && area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff) ||
                                scrolledWithAGrid.contains(area->objectName())
                            ? nullptr
                            : up;
                break;
            }
        if (!frame)
            continue; // it scrolls sideways into view
        const int left = w->mapTo(frame, QPoint(0, 0)).x();
        if (left < 0 || left + w->width() > frame->width())
            out << QStringLiteral("%1 spans %2..%3 of %4").arg(describe(w)).arg(left).arg(left + w->width()).arg(frame->width());
    }
    return out;
}

// What a label or a button shows of `text`: whole, or cut with "…". A label
// narrower than its one line shows it cut mid-letter, with no "…".
struct Shown {
    QString what;
    bool whole = false, elided = false;
};

inline QList<Shown> showings(QWidget *root, const QString &text)
{
    QList<Shown> out;
    for (QWidget *w : every(root)) {
        if (!w->isVisibleTo(root))
            continue;
        QString full, drawn;
        bool fits = true;
        if (auto *lines = qobject_cast<Kit::LinesLabel *>(w)) {
            full = lines->text();
            drawn = lines->lines(lines->contentsRect().width()).join(u' ');
            fits = lines->height() >= lines->heightForWidth(lines->width());
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            full = drawn = label->text();
            fits = label->wordWrap() ? label->height() >= label->heightForWidth(label->width())
                                     : label->width() >= label->sizeHint().width();
        } else if (auto *button = qobject_cast<QAbstractButton *>(w); button && !button->text().isEmpty()) {
            full = button->accessibleName();
            drawn = button->text();
            fits = button->width() >= button->fontMetrics().horizontalAdvance(drawn);
        }
        if (!full.contains(text))
            continue;
        const bool whole = fits && drawn.simplified() == full.simplified();
        out << Shown{describe(w), whole, fits && !whole && drawn.endsWith(QChar(0x2026))};
    }
    return out;
}

inline bool isControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QComboBox *>(w) ||
        qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // A field of its own, not the one inside a spin box or a combo box.
    return qobject_cast<const QLineEdit *>(w) && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
           !qobject_cast<QComboBox *>(w->parentWidget());
}

// Controls the user cannot bring into view: cut off by a parent in a
// direction that parent does not scroll.
inline QStringList outOfReach(QWidget *root)
{
    QStringList out;
    for (QWidget *w : every(root)) {
        if (!isControl(w) || !w->isVisibleTo(root))
            continue;
        QRect r = w->rect();
        for (QWidget *child = w; child != root && child->parentWidget(); child = child->parentWidget()) {
            QWidget *parent = child->parentWidget();
            r.translate(child->pos());
            auto *area = qobject_cast<QAbstractScrollArea *>(parent->parentWidget());
            const bool viewport = area && area->viewport() == parent;
            const bool acrossOK = viewport && (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff ||
                                               scrolledWithAGrid.contains(area->objectName()));
            const bool downOK = viewport && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
            const QRect inside = parent->rect();
            if ((!acrossOK && (r.left() < inside.left() || r.right() > inside.right())) ||
                (!downOK && (r.top() < inside.top() || r.bottom() > inside.bottom()))) {
                out << describe(w) + QStringLiteral(" outside ") + describe(parent);
                break;
            }
            if (viewport)
                break; // scrolled into view from here on
        }
    }
    return out;
}

// The agenda's day cells cut their titles to one or two lines on purpose
// (their own test checks how): a cut there is no fault.
inline const QStringList laidOutElsewhere{QStringLiteral("cellItem")};

// Labels whose text does not fit them: a wrapped one shorter than its lines,
// a single line narrower than its text.
inline QStringList cutTexts(QWidget *root)
{
    QStringList out;
    for (QLabel *l : every<QLabel>(root)) {
        if (!l->isVisibleTo(root) || l->text().isEmpty() || !l->pixmap().isNull() ||
            laidOutElsewhere.contains(l->objectName()))
            continue;
        const bool cut = l->wordWrap() ? l->height() < l->heightForWidth(l->width())
                                       : l->width() < l->sizeHint().width() || l->height() < l->sizeHint().height();
        if (cut)
            out << describe(l);
    }
    return out;
}

} // namespace screen_checks
