#pragma once
// A list that grows with the user's data (pages, entries, clients, tables,
// files): a column of rows of which only those in view, and about a screen
// more on either side, exist as widgets. The others are room of the height
// they were measured at (or the rows' mean height, until they are made), so
// the scrolling area around the list scrolls as if every row were there, and
// a row is made as it scrolls into view and deleted once it is far out of it.
// Opening a list of 20 000 records makes the few rows a screen shows; the
// rows around them follow on the next turns of the event loop, a share of a
// frame at a time, so no turn waits on many rows.
//
// The view keeps its records and hands the list their keys (record ids);
// the list asks it for a row's widget when that row comes into view. After a
// commit the view hands the keys again: a row whose face (what its widget
// shows) is unchanged keeps its widget, a changed one is made again, and the
// scroll position stays, so a redraw costs what changed on screen, not what
// the list holds. As rows are measured, the row at the top of the view stays
// where it is on the screen.
//
// A made row is an ordinary widget: its controls keep their object names,
// accessible names and Tab stops, and the list keeps them in Tab order, row
// after row, right after the control that comes before the list. The first
// and the last rows and the rows beside the one that has the keyboard are
// kept made, so Tab and Shift+Tab walk into the list at its ends and on from
// row to row, the area around following the keyboard; a row remade while it
// has the keyboard keeps it, and a row that goes hands it to the next.
#include "core/identity.h"
#include "ui/coalesced.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QVariantList>
#include <QWidget>
#include <functional>

class QAbstractScrollArea;

namespace Kit {

class LazyRows : public QWidget {
    Q_OBJECT
public:
    // Makes the widget of row `index` (of the keys last set), as a child of
    // `parent`; the list places, shows, measures and deletes it.
    using Make = std::function<QWidget *(qsizetype index, QWidget *parent)>;
    // What the widget of row `index` shows (texts, states, a logo's bytes):
    // equal exactly when the widget would look and act the same. Asked only
    // of rows that exist as widgets.
    using Face = std::function<QVariantList(qsizetype index)>;

    // `spacing` pixels between rows; `estimate` is a row's height until rows
    // have been measured.
    LazyRows(const QString &objectName, int spacing, int estimate, Make make, Face face, QWidget *parent = nullptr);

    // Rows as wide as the list (the default), or each as wide as its own
    // size hint asks, from the left (a list of names).
    void setFill(bool fill) { m_fill = fill; }

    // The rows, by key, in order (see above).
    void setRows(const QList<QString> &keys);
    qsizetype count() const { return m_rows.size(); }
    // The row of `key`, or -1.
    qsizetype indexOf(const QString &key) const { return m_index.value(key, -1); }
    // The key of row `index`, or nothing.
    QString keyAt(qsizetype index) const { return index >= 0 && index < m_rows.size() ? m_rows[index].key : QString(); }
    // The row whose widget is or holds `w`, or -1.
    qsizetype rowOf(const QWidget *w) const;
    // The widget of row `index` while it exists, else null.
    QWidget *rowWidget(qsizetype index) const;
    // Makes row `index` and scrolls the areas around the list to show it.
    QWidget *reveal(qsizetype index);
    // The rows that exist as widgets, in order (what the screen shows, and a
    // little more).
    QList<QWidget *> madeRows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Slot {
        QString key;
        int height = -1;      // measured, else -1
        int measuredAt = -1;  // the width it was measured at
        QPointer<QWidget> widget;
        QVariantList face;    // what the widget shows
        QList<QPointer<QWidget>> stops; // its Tab stops, in order
    };

    int heightOf(const Slot &slot) const { return slot.height >= 0 ? slot.height : m_estimate; }
    int rowWidth(const QWidget *row, int width) const;
    void computeTops() const;
    int top(qsizetype index) const;
    int total() const;
    qsizetype rowAt(int y) const;
    // The part of the list that shows through every widget around it.
    QRect band() const;
    void watchAncestors();
    // Places the rows for what shows, making those in view; with `fill` also
    // those around it and the first and last.
    void arrange(bool fill = false);
    void make(qsizetype index);
    bool measure(Slot &slot, int width);
    void drop(Slot &slot);
    void orderTabStops();
    void orderChildren();
    qsizetype focusRow() const;
    // The innermost area around that scrolls the list up and down, or null.
    QAbstractScrollArea *scrollingArea() const;
    // Scrolls by what the rows above the view grew since it was asked.
    void shift();
    void applyShift();

    Make m_make;
    Face m_face;
    int m_spacing;
    int m_estimate;
    QList<Slot> m_rows;
    QHash<QString, qsizetype> m_index;
    mutable QList<int> m_tops; // y of each row, then the end; empty when stale
    int m_widest = 0;  // the widest minimum of the rows sampled
    int m_widthSamples = 0;
    int m_estimateWidth = -1; // the width m_estimate was measured at
    bool m_fill = true;
    bool m_arranging = false;
    bool m_newStops = false;
    int m_reported = 0;    // the height last given to the layout around
    qsizetype m_forced = -1; // a row kept made: the one revealed, or the keyboard's heir
    int m_pendingShift = 0;
    QMetaObject::Connection m_rangeWatch;
    Coalesced m_shiftSoon{this, [this] { shift(); }};
    Coalesced m_fillSoon{this, [this] { arrange(true); }};
    bool m_settling = false; // shown, not laid out yet
    Coalesced m_firstSoon{this, [this] {
        m_settling = false;
        arrange();
    }};
    QList<QPointer<QWidget>> m_ancestors;
};

// The keys of records (anything with a QUuid `id`), in their order.
template <class Records>
QList<QString> idKeys(const Records &records)
{
    QList<QString> keys;
    keys.reserve(records.size());
    for (const auto &r : records)
        keys.append(uuidText(r.id));
    return keys;
}

} // namespace Kit
