#pragma once
// The top-down picture of one office plan: a square grid in which rooms,
// rugs, furniture, the selected piece, walls and doors show. It never
// changes the plan; a click on a cell is reported to the host, which
// decides what it means.
//
// The keyboard works on a current cell, ringed while the plan has the
// keyboard: the arrows move it, Space and Return click it. A click with the
// mouse makes the clicked cell the current one.
#include "office/studio.h"

#include <QWidget>

class FloorPlanView : public QWidget {
    Q_OBJECT
public:
    explicit FloorPlanView(QWidget *parent = nullptr);

    void setPlan(const Studio &plan, const std::optional<QUuid> &selection);
    const Studio &plan() const { return m_plan; }

    // Side of a cell in pixels: never below 14, 20 pixels of margin when
    // the grid fits.
    double cellSide() const;
    QRectF cellRect(qint64 x, qint64 y) const;
    // The cell under a point of the widget, if any.
    std::optional<std::pair<qint64, qint64>> cellAt(QPointF point) const;
    // What the pointer shows on a cell: its room (or "Área comum") and its
    // column and row counted from 1.
    QString toolTip(qint64 x, qint64 y) const;
    // What a reader hears of a cell besides its name: the pieces standing on
    // it, then what the pointer shows.
    QString cellWords(qint64 x, qint64 y) const;
    // Says `text` to whoever hears the screen, the keyboard on the plan
    // (Kit::announce).
    void announce(const QString &text);
    static QString accessibleLabel(qint64 x, qint64 y);
    // A click on the cell, as the mouse, the keyboard or an assistive tool
    // makes it; the cell becomes the current one.
    void activate(qint64 x, qint64 y);
    // The cell the keyboard is on (column, row, from 0), always in the plan.
    std::pair<qint64, qint64> current() const { return m_current; }
    void setCurrent(qint64 x, qint64 y);
    // Teaches the accessibility framework about the plan's cells; idempotent.
    static void installAccessibility();

    QSize sizeHint() const override { return QSize(600, 420); }

Q_SIGNALS:
    void cellClicked(qint64 x, qint64 y);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool event(QEvent *event) override;

private:
    // Tells assistive tools which cell the keyboard is on.
    void tellFocus();

    Studio m_plan;
    std::optional<QUuid> m_selection;
    std::optional<std::pair<qint64, qint64>> m_pressed;
    std::pair<qint64, qint64> m_current{0, 0};
};
