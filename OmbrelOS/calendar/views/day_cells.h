#pragma once
// The agenda's own widgets, the two ends of a drag: a day of the week or
// month grid, on which a task is dropped, and a task of the list, which is
// dragged.
#include "calendar/calendar_screen.h"
#include "ui/buttons.h"
#include "ui/lines_label.h"

#include <functional>

struct WorkTask;

// One day of the grid, a button that selects its day: paints its own
// background and border, moves the keyboard to another day with the arrows
// and takes dropped task ids. Every cell asks for the same width, so the
// seven columns share the row equally whatever the titles.
class DayCellButton final : public Kit::FaceButton {
    Q_OBJECT
public:
    DayCellButton(const CalendarScreen::DayCell &cell, QWidget *parent = nullptr);

    Instant day() const { return m_cell.day; }
    // The arrows: -1 and +1 a day, -7 and +7 a week.
    std::function<void(int)> onMove;
    std::function<void(const QString &)> onDrop;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &p, const QPainterPath &shape) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    CalendarScreen::DayCell m_cell;
};

// A task of the list, its title wrapped in full: dragging it carries the
// task's id as text. The keyboard reaches it too: Return or Space on it
// books it, on the day the agenda has chosen.
class TaskRow final : public Kit::LinesLabel {
    Q_OBJECT
public:
    TaskRow(const WorkTask &task, QWidget *parent = nullptr);

    std::function<void()> onBook;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QUuid m_id;
    QPoint m_press;
};
