#pragma once
// An item view's cell that shows a record's text (a table cell, a name in a
// grid): drawn as every row draws such a text (ui/record_text.h), in its own
// direction, cut at its own end and started at the row's leading edge,
// whatever the script. Background, selection, check box and focus are the
// style's, as for any other cell. A cell whose text is cut says it whole in
// its tooltip.
#include <QStyledItemDelegate>

namespace Kit {

class RecordItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;

private:
    // The cell's options for `index`, and the box its text is drawn in.
    QRect textBox(QStyleOptionViewItem &cell, const QModelIndex &index) const;
};

} // namespace Kit
