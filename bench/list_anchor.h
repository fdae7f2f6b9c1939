#pragma once
// The anchor the long lists are judged against: the same rows shown the way
// Qt's own lists show many records, a QListView over a QAbstractListModel
// whose rows a QStyledItemDelegate draws and sizes, each row's text wrapped
// at the list's width. The view lays its rows out in batches on later turns
// of the event loop, as the program's lists measure theirs, so its opening
// (the first batch and the first paint) and its whole layout (every row's
// height computed) are timed apart. Qt alone: nothing of the program.
#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>
#include <memory>

namespace bench {

class AnchorRows final : public QAbstractListModel {
public:
    explicit AnchorRows(QStringList rows) : m_rows(std::move(rows)) {}
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        return role == Qt::DisplayRole && index.isValid() ? QVariant(m_rows.at(index.row())) : QVariant();
    }

private:
    QStringList m_rows;
};

// Each row as tall as its text wrapped at the list's width.
class AnchorDelegate final : public QStyledItemDelegate {
public:
    explicit AnchorDelegate(QListView *view) : QStyledItemDelegate(view), m_view(view) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem wrapped(option);
        wrapped.rect.setWidth(m_view->viewport()->width());
        wrapped.features |= QStyleOptionViewItem::WrapText;
        return QStyledItemDelegate::sizeHint(wrapped, index);
    }

private:
    QListView *m_view;
};

// A list of `rows`, `size` big, not shown yet.
inline std::unique_ptr<QListView> anchorList(const QStringList &rows, QSize size)
{
    auto view = std::make_unique<QListView>();
    view->setWordWrap(true);
    view->setUniformItemSizes(false);
    view->setLayoutMode(QListView::Batched);
    view->setBatchSize(100);
    view->setSpacing(9);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setItemDelegate(new AnchorDelegate(view.get()));
    auto *model = new AnchorRows(rows);
    model->setParent(view.get());
    view->setModel(model);
    view->resize(size);
    return view;
}

} // namespace bench
