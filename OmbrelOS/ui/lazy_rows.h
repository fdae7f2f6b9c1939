#pragma once
// A list that grows with the user's data (pages, entries, clients, tables,
// files): a column of rows of which only those in view, and about a screen
// more on either side, exist as widgets. The others are room of the height
// they were measured at, so the scrolling area around the list scrolls as if
// every row were there, and a row is made as it scrolls into view and
// deleted once it is far out of it. Opening a list of 20 000 records makes
// the few rows a screen shows; the rows around them follow on the next turns
// of the event loop, a share of a frame at a time, so no turn waits on many
// rows. Then every other row is measured from its value alone, a share of
// a frame at a time: the view tells the list how tall a row's widget is at
// a width from the texts it shows (font metrics, text layout: see
// ui/row_ruler.h), so no widget is made only to be measured, and nothing
// reaches assistive tools but the rows made to be shown. The heights are
// kept, by the row's value, after the list is gone: the list of the same
// name opened again at the same width and in the same fonts takes them
// back instead of measuring its rows again. Until then a row not measured
// counts at the mean height of the first ones; once all are measured the
// list's height is that of its rows, and the handle of the scroll bar holds
// still while the list scrolls.
//
// The view keeps its records and hands the list their keys (record ids).
// For each record it has one row value: a plain struct of everything the
// row's widget shows (texts, states, a logo) and the ids its controls act
// on, compared with `==` and hashed by `qHash` over what it shows. The list
// asks for the value of a row as the row comes into view and makes its
// widget from that value alone; after a commit the view hands the keys
// again, and a row whose value is unchanged keeps its widget, a changed one
// is made again, and the scroll position stays, so a redraw costs what
// changed on screen, not what the list holds.
// As rows are measured, the row at the top of the view stays where it is
// on the screen.
//
// A made row is an ordinary widget: its controls keep their object names,
// accessible names and Tab stops, and the list keeps them in Tab order, row
// after row, right after the control that comes before the list. The first
// and the last rows and the rows beside the one that has the keyboard are
// kept made, so Tab and Shift+Tab walk into the list at its ends and on from
// row to row, the area around following the keyboard; a row remade while it
// has the keyboard keeps it, and a row that goes hands it to the row taking
// its place: to the control of the same name, else to that row's first.
// PageDown and PageUp take the keyboard a page of rows on or back, End and
// Home to the last and the first row, from any control of a row that leaves
// those keys alone: to the same control of the row reached, made and
// brought into view as needed.
// Assistive tools hear the list as a list named by how many rows it has,
// and each made row with its place in it ("3 de 70") after its own
// description; the control of a row that has the keyboard says that place
// too, after its own description, where a reader hears it.
#include "core/hashing.h"
#include "core/identity.h"
#include "ui/coalesced.h"
#include "ui/row_ruler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

class QAbstractScrollArea;
class QKeyEvent;

namespace Kit {

class LazyRows : public QWidget {
    Q_OBJECT
public:
    // `rowOf(index)` is the value of row `index` (of the keys last set), a
    // struct with `==` and `qHash`; `make(row, parent)` makes its widget from
    // it, as a child of `parent`, and the list places, shows, measures and
    // deletes it; `measure(row, ruler)` is the height that widget takes at
    // `ruler.width()`, worked out from the value (see ui/row_ruler.h), which
    // is what the rows out of sight are counted at. A value is asked for
    // only of rows that are, or are about to be, made or measured.
    // `spacing` pixels between rows; `estimate` is a row's height until
    // rows have been measured.
    template <class RowOf, class Make, class Measure>
    LazyRows(const QString &objectName, int spacing, int estimate, RowOf rowOf, Make make, Measure measure,
             QWidget *parent = nullptr);

    // Rows as wide as the list (the default), or each as wide as its own
    // size hint asks, from the left (a list of names).
    void setFill(bool fill) { m_fill = fill; }

    // The rows, by key, in order (see above).
    void setRows(const QList<QString> &keys);
    // The same for `count` rows whose keys `keyOf(index)` gives when first
    // asked for: a long list's keys are not all made when it opens.
    using KeyOf = std::function<QString(qsizetype)>;
    void setRows(qsizetype count, KeyOf keyOf);
    // Rows of records (anything with a QUuid `id`), keyed by their ids.
    template <class Records>
    void setRecords(const Records &records)
    {
        setRows(records.size(), [records](qsizetype i) { return uuidText(records.at(i).id); });
    }
    qsizetype count() const { return m_rows.size(); }
    // The row of `key`, or -1.
    qsizetype indexOf(const QString &key) const { return index().value(key, -1); }
    // The key of row `index`, or nothing.
    QString keyAt(qsizetype index) const { return index >= 0 && index < m_rows.size() ? key(index) : QString(); }
    // The row whose widget is or holds `w`, or -1.
    qsizetype rowOf(const QWidget *w) const;
    // The widget of row `index` while it exists, else null.
    QWidget *rowWidget(qsizetype index) const;
    // Makes row `index` and scrolls the areas around the list to show it.
    QWidget *reveal(qsizetype index);
    // The height row `index` is counted at out of sight, measured from its
    // value at the list's width: the height its widget takes once made.
    int valueHeight(qsizetype index) const;
    // The rows that exist as widgets, in order (what the screen shows, and a
    // little more).
    QList<QWidget *> madeRows() const;
    // For a page that lays itself out before its first frame
    // (Kit::showLaidOut): makes and measures now, at the width the list
    // has, the rows that show, rather than on the next turn, after that
    // frame; those around them follow on the next turns. True when the
    // list's height changed, so the layouts around have it to take in.
    bool settle();
    // What assistive tools hear of the list and of a row's place in it:
    // "70 itens", "3 de 70".
    static QString countText(qsizetype count);
    static QString placeText(qsizetype index, qsizetype count);
    // While held, no list measures the rows out of sight: a list shows and
    // makes what is in view and around it, and counts the rest at their
    // estimate until released. For timing what opening a screen costs apart
    // from the measuring that follows it on later turns (a benchmark).
    static void holdMeasuring(bool held);
    // Whether a list on screen still has rows to measure (unless held):
    // for a benchmark that waits until the lists are idle.
    static bool measuring();

    ~LazyRows() override;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A row's value with its type put away: the values of one list compare
    // with each other, and each makes its row's widget and measures it.
    struct Value {
        virtual ~Value() = default;
        virtual bool same(const Value &other) const = 0;
        virtual QWidget *make(QWidget *parent) const = 0;
        virtual int measure(const Ruler &ruler) const = 0;
        virtual size_t hash() const = 0;
    };
    using ValueOf = std::function<std::shared_ptr<const Value>(qsizetype index)>;
    LazyRows(ValueOf valueOf, const QString &objectName, int spacing, int estimate, QWidget *parent);

    // What a row made as a widget holds beside it. Apart from the slot: a
    // list has a slot for each of its thousands of rows and widgets for a
    // few, and its slots are written afresh at each filling.
    struct Made {
        std::shared_ptr<const Value> value; // what the widget was made from
        QString ownDescription;             // the widget's, before its place was added
        QList<QPointer<QWidget>> stops;     // its Tab stops, in order
    };
    struct Slot {
        mutable QString key; // once asked for (key())
        int height = -1;      // measured, else -1
        int measuredAt = -1;  // the width it was measured at
        size_t measuredFrom = 0;  // the hash of the value `height` was measured from
        QPointer<QWidget> widget;
        std::shared_ptr<Made> made; // while it has a widget
        mutable bool keyed = false;
        bool checked = true; // false while `height` may be of another value than the row's now
        const QList<QPointer<QWidget>> &stops() const
        {
            static const QList<QPointer<QWidget>> none;
            return made ? made->stops : none;
        }
    };
    // What shows must stay put as rows are measured: the row at the top of
    // the view, or, when the view lies past the list, the list's end; a view
    // that starts above the list sees nothing move.
    struct Anchor {
        enum class Kind { none, row, end } kind = Kind::none;
        qsizetype row = -1;
    };
    // One arrangement: what shows, and what making and measuring found.
    struct Pass {
        QRect view;             // what shows, as it will once a pending scroll is done
        int around = 0;         // how much is made on either side of it
        Anchor anchor;
        int anchorWas = 0;      // where the anchor lay before measuring
        qsizetype focus = -1;   // the row with the keyboard
        bool fill = false;      // also the rows around the view, and the ends
        qsizetype first = 0, last = -1; // the rows kept: in view and around it
        bool madeAny = false, missing = false;
        QElapsedTimer spent;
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
    // The same, but for what shows: true when the areas around must scroll
    // by m_pendingShift to keep it still.
    bool place(bool fill);
    Anchor anchorFor(const QRect &view) const;
    int anchorY(const Anchor &anchor) const;
    // Where the list's end is on the screen, in the list.
    int shownEnd() const;
    // The rows overlapping [from, to] of the list, as the rows lie now.
    std::pair<qsizetype, qsizetype> rowsIn(const QRect &view, int from, int to) const;
    // Makes and measures what shows and what is kept; false once nothing moved.
    bool makeAndMeasure(Pass &pass, int width);
    bool visit(Pass &pass, qsizetype index, bool make, int width);
    // The rows not made yet take the mean height of those made at `width`.
    bool takeMeanHeight(int width);
    // Measures the rows not measured at `width` yet, out of sight, for the
    // rest of the pass's share of a frame; false once nothing moved.
    bool measureRest(Pass &pass, int width);
    // Gives a row not made the height its value (of `hash`) measures to at
    // `width`: true when its height changed.
    bool measureValue(Slot &slot, int height, size_t hash, int width);
    // The heights kept for this list's name, by value, at `width` in the
    // fonts of the moment.
    QHash<size_t, int> &keptHeights(int width);
    // Keeps the heights of the rows now, the rest let go.
    void keepHeights(int width);
    // The height `row` takes at the list's `width`, as a layout would size it.
    int heightAt(QWidget *row, int width) const;
    // PageDown, PageUp, End and Home from a control of a row: true when the
    // key was one of them.
    bool walk(QKeyEvent *key);
    void placeRows(const Pass &pass, int width);
    void make(qsizetype index);
    bool measure(Slot &slot, int width);
    void drop(Slot &slot);
    // The list's accessible interface (ui/lazy_rows_access.cpp); each made
    // row's description ends in its place in the list.
    static void hearAsList();
    // The widgets of a row named `name`, the row itself first when it is one.
    static QList<QWidget *> namedIn(QWidget *row, const QString &name);
    void tellPlace(Slot &slot, qsizetype index);
    void tellPlaces();
    // The control of a row that has the keyboard says the row's place after
    // its own description, kept up to date while its row is made.
    // Watches the keyboard coming into the rows.
    void followKeyboard();
    void tellFocusPlace(QWidget *focus);
    void orderTabStops();
    qsizetype focusRow() const;
    // The innermost area around that scrolls the list up and down, or null.
    QAbstractScrollArea *scrollingArea() const;
    // Scrolls by what the rows above the view grew since it was asked.
    void shift();
    void applyShift();

    ValueOf m_valueOf;
    int m_spacing;
    int m_estimate;
    QList<Slot> m_rows;
    // The row of each key (the last row of a key met twice), made when
    // first asked for (index()).
    QHash<QString, qsizetype> &index() const;
    // The key of row `index`, made from m_keyOf the first time.
    const QString &key(qsizetype index) const;
    KeyOf m_keyOf;
    mutable QHash<QString, qsizetype> m_index;
    mutable bool m_indexed = true;
    mutable QList<int> m_tops; // y of each row, then the end; empty when stale
    int m_widest = 0;  // the widest minimum of the rows sampled
    int m_widthSamples = 0;
    int m_estimateWidth = -1; // the width m_estimate was measured at
    int m_restWidth = -1;     // the width the rows are being measured at
    qsizetype m_restFrom = 0; // the rows before it are measured at m_restWidth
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

template <class RowOf, class Make, class Measure>
LazyRows::LazyRows(const QString &objectName, int spacing, int estimate, RowOf rowOf, Make make, Measure measure,
                   QWidget *parent)
    : LazyRows(
          [rowOf = std::move(rowOf),
           ways = std::make_shared<const std::pair<Make, Measure>>(std::move(make), std::move(measure))](qsizetype index) {
              using Row = std::decay_t<std::invoke_result_t<const RowOf &, qsizetype>>;
              using Ways = std::pair<Make, Measure>;
              static_assert(std::equality_comparable<Row>, "a row value compares with ==");
              static_assert(requires(const Row &r) { size_t(qHash(r, size_t(0))); }, "a row value has a qHash");
              static_assert(std::is_invocable_r_v<QWidget *, const Make &, const Row &, QWidget *>,
                            "a row's widget is made from its value");
              static_assert(std::is_invocable_r_v<int, const Measure &, const Row &, const Ruler &>,
                            "a row's height is measured from its value");
              struct Held final : Value {
                  Held(Row row, std::shared_ptr<const Ways> ways) : row(std::move(row)), ways(std::move(ways)) {}
                  bool same(const Value &other) const override
                  {
                      // The values of one list are all of this type.
                      return row == static_cast<const Held &>(other).row;
                  }
                  QWidget *make(QWidget *parent) const override { return ways->first(row, parent); }
                  int measure(const Ruler &ruler) const override { return ways->second(row, ruler); }
                  size_t hash() const override { return qHash(row, Hashing::fixedSeed); }
                  Row row;
                  std::shared_ptr<const Ways> ways;
              };
              return std::shared_ptr<const Value>(std::make_shared<const Held>(rowOf(index), ways));
          },
          objectName, spacing, estimate, parent)
{
}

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
