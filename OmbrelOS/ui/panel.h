#pragma once
// The rounded panel the screens draw their cards, rows and boxes on.
#include <QColor>
#include <QFrame>

namespace Kit {

// A rounded panel painted under its content: white at `lightness` over
// what lies behind it (the softly lit cards and rows of every screen), or a
// colour of its own. Layout and margins are the caller's.
class Panel : public QFrame {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr, int radius = 12, double lightness = 0.04);

    // A colour of its own instead of the white wash; it is also the window
    // colour of the panel's palette, for what is drawn on it to match.
    void setFill(const QColor &fill);
    // The content is cut to the rounded corners too (a scene drawn to the
    // edges); otherwise only the panel's own background is rounded.
    void setClipped(bool clipped);

protected:
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void clip();

    int m_radius;
    QColor m_fill;
    bool m_clipped = false;
};

} // namespace Kit
