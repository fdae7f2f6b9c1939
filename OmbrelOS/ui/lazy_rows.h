#pragma once
// A column of rows that are made as they come into view, for a list that
// grows with the user's data inside a scrolling screen: only the rows shown
// so far are widgets, the room of the others is held by an estimate, so the
// screen opens, scrolls and takes a commit in proportion to what it shows.
//
// Rows are made in order, a batch at a time: those that fill the scrolling
// area's view first, then more as it is scrolled towards them, and the next
// batch as the keyboard reaches the last row made, so Tab and Shift+Tab go
// through every row in order. Each row is known by a key (its record's id)
// and a stamp (what it shows): setRows() keeps a made row whose key and
// stamp are listed again, at whatever place, and makes anew only the rows
// that changed, so focus, hover and open menus inside an unchanged row
// survive a commit.
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

#include "ui/coalesced.h"

class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

namespace Kit {

class LazyRows : public QWidget {
    Q_OBJECT
public:
    // What row `index` shows: a made row whose stamp changes is made anew.
    // Asked only of rows that are made, so it may cost what making costs.
    using Stamp = std::function<QByteArray(qsizetype index)>;
    // Makes the widget of row `index` (of the last setRows), as a child of `parent`.
    using Make = std::function<QWidget *(qsizetype index, QWidget *parent)>;

    LazyRows(const QString &objectName, int spacing, QWidget *parent = nullptr);

    // The rows to show, in order, each known by its key (its record's id,
    // unique in the list).
    void setRows(QList<QString> keys, Stamp stamp, Make make);
    // The control the first row follows in the keyboard's order (a search
    // field above the list, say); by default the rows simply come after the
    // controls made before them.
    void setFocusAfter(QWidget *widget) { m_after = widget; }

    qsizetype count() const { return m_keys.size(); }
    // How many rows are widgets now.
    qsizetype made() const { return m_rows.size(); }
    // The widget of row `index`, making it (and every row before it) when
    // it is not made yet; null past the end.
    QWidget *row(qsizetype index);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchScrollArea();
    void fill();
    void makeUpTo(qsizetype count);
    void chainFocus(qsizetype from);
    int madeHeight(int width) const;
    void updateRest();
    void focusMoved(QWidget *now);

    int m_spacing;
    QList<QString> m_keys;
    Stamp m_stamp;
    Make m_make;
    QList<QByteArray> m_stamps; // of the rows made
    QList<QWidget *> m_rows; // rows 0 .. made() - 1, in order
    QVBoxLayout *m_column;
    QSpacerItem *m_rest; // the room of the rows not made yet
    mutable int m_madeWidth = -1;
    mutable int m_madeHeight = 0;
    QPointer<QWidget> m_after;
    QPointer<QScrollArea> m_area;
    Coalesced m_fill{this, [this] { fill(); }};
};

} // namespace Kit
