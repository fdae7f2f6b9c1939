#pragma once
// A row of controls that wraps: its items stand left to right, each as wide
// as it asks, and the next starts a new line where the line has no room left
// for it. On a wide sheet it is one row; with larger text or on a narrow
// screen it takes two or more lines instead of being wider than the sheet.
#include <QLayout>
#include <QList>

namespace Kit {

class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 8, int lineSpacing = 8);
    ~FlowLayout() override;

    // `fill`: the item takes the rest of its line (a wrapped note after the
    // buttons), or a line of its own where the rest would wrap it to more
    // than two lines.
    void addWidget(QWidget *widget, bool fill = false);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (or only measures, when `place` is false)
    // and gives the height the lines take.
    int arrange(const QRect &rect, bool place) const;

    struct Entry {
        QLayoutItem *item;
        bool fill;
    };
    QList<Entry> m_items;
    int m_lineSpacing;
};

} // namespace Kit
