#pragma once
// The table editor's grid: one model over the draft (a line per shown row
// plus the totals line) and one delegate that opens the editor of a cell's
// kind only while that cell is edited, so a full table of 12 × 200 cells
// costs one view, not thousands of widgets.
#include "ui/record_item.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>

class Store;
class TableDraft;
namespace Kit {
class DateField;
}

class TableGridModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    // The draft is the editor's; it outlives the model.
    TableGridModel(TableDraft &draft, QObject *parent = nullptr);

    // The first column holds the row numbers; the last line the totals.
    static constexpr int numberColumn = 0;
    // A role that gives the cell's stored text.
    static constexpr int rawRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // What assistive tools say a cell stands under and beside: its
    // column's title ("Linha" over the numbers), its line's number or the
    // totals line.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    bool isTotals(const QModelIndex &index) const { return index.row() == int(m_shown.size()); }
    // The draft row index shown on a line, or -1 for the totals line.
    int draftRow(int line) const { return line < m_shown.size() ? m_shown.at(line) : -1; }

    // The draft changed in its structure or its filter: everything again.
    void reload();

    // What a picker cell shows for its stored text (the label of the
    // matching entry, "—" for none, nothing when no entry matches).
    void setStore(Store *store) { m_store = store; }

private:
    QString shown(int draftRow, int column) const;
    // A column's title as said, or its place when it has none.
    QString columnName(int column) const;

    TableDraft &m_draft;
    Store *m_store = nullptr;
    QList<int> m_shown;
};

// The number column: each line's number above a borderless "minus.circle"
// button. Only a click on that button removes the line; a click on the
// number does nothing, so reading a line's number never costs the line.
// From the keyboard, Delete on the number cell presses the button (the
// editor does it); the button is ringed while that cell has the keyboard.
class TableNumberDelegate final : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Where, in a number cell, the number and the button are drawn.
    static QRect numberRect(const QRect &cell);
    static QRect buttonRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

Q_SIGNALS:
    // The button of the grid line `line` was clicked.
    void removeRequested(int line);

private:
    // The line whose button the mouse went down on (-1: none), so a press
    // that leaves the button before its release removes nothing.
    int m_pressed = -1;
};

// A cell's text is drawn as a record's (Kit::RecordItemDelegate): an Arabic
// or a Hebrew text in its own direction, cut at its own end, and started at
// the same edge as the other cells.
class TableCellDelegate final : public Kit::RecordItemDelegate {
    Q_OBJECT
public:
    TableCellDelegate(TableDraft &draft, Store &store, QObject *parent = nullptr);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

protected:
    // A date cell whose text is no day keeps its editor, and the keyboard,
    // until the text is mended or abandoned with Escape: Tab, Return, a
    // click on another cell and leaving the grid leave it open, its line
    // saying why.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void placeLine(Kit::DateField *field);

    TableDraft &m_draft;
    Store &m_store;
    // The date cell's editor while one is open, and the grid it lies on.
    QPointer<Kit::DateField> m_date;
    QPointer<QWidget> m_grid;
};

// The grid itself. Tab and Shift+Tab walk its cells and, past its last
// cell or before its first, leave it rather than come round again;
// Ctrl+Tab and Ctrl+Shift+Tab leave it from any cell, one in edit
// included (what was typed there stays), so the keyboard is never held
// in it. Return on a cell edits it, or ticks or unticks a box.
class TableGridView final : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

    // Gives the keyboard to the control after the grid (`forward`) or
    // before it.
    void leave(bool forward);
    // Whether a cell is in edit.
    bool editing() const { return state() == EditingState; }

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Tab enters the grid at its first cell and Shift+Tab at its last,
    // wherever the keyboard was in it before: the next Tab walks on through
    // the cells rather than out again.
    void focusInEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
};
