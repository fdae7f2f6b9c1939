#pragma once
// A band that scrolls its content sideways only, as tall as the content is
// at the width it lays it out with (and its bar, while it shows): for a grid
// whose columns need more width than a narrow section gives (larger text),
// inside a section that itself scrolls down. Like every scrolling area of
// the kit, it is a Tab stop only while its content has none.
#include <QScrollArea>

namespace Kit {

class SidewaysScroll : public QScrollArea {
    Q_OBJECT
public:
    explicit SidewaysScroll(QWidget *content, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace Kit
