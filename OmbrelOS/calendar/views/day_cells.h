#pragma once
// The agenda's own widgets, the two ends of a drag: a day of the week or
// month grid, on which a task is dropped, and a task of the list, which is
// dragged.
#include "calendar/calendar_screen.h"
#include "ui/buttons.h"
#include "ui/lines_label.h"

#include <array>
#include <functional>

struct WorkTask;

// One day of the grid, a button that selects its day: draws its own
// background, border and texts (the day, the first items, the counts) from
// its top leading corner, hands the arrows to the view (which chooses the
// day beside) and takes dropped task ids. Assistive tools hear a radio
// button named by its date, checked while chosen; only the chosen day is a
// Tab stop. Every cell asks for the same width, so the
// seven columns share the row equally whatever the titles, and takes the
// height of its row.
class DayCellButton final : public Kit::FaceButton {
    Q_OBJECT
public:
    DayCellButton(const CalendarScreen::DayCell &cell, QWidget *parent = nullptr);

    Instant day() const { return m_cell.day; }
    // The cell as shown: its label is the short one while the cell is too
    // narrow for a weekday's whole name (its accessible name, the complete
    // date, stays whole).
    const CalendarScreen::DayCell &cell() const { return m_cell; }
    // What the cell draws at its width, top to bottom, each text as its
    // lines: the day; for each item its time (in a week) and its title; the
    // overflow and the deadlines when there are any.
    QList<QStringList> drawnTexts() const;
    // The colour each of those texts is drawn in, translucent on a day of
    // another month.
    QList<QColor> drawnColours() const;
    // The arrows: -1 and +1 a day, -7 and +7 a week.
    std::function<void(int)> onMove;
    std::function<void(const QString &)> onDrop;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintFace(QPainter &p, const QPainterPath &shape) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    // One text drawn, with `gap` pixels above it and at most `lines` lines.
    struct Piece {
        QString text;
        QFont font;
        QColor colour;
        int lines;
        int gap;
    };
    // Each piece's lines at `width`, kept for the last few widths asked:
    // the layout asks for the height at the hinted width and at the width
    // it gives, and every repaint for the lines.
    const QList<QStringList> &lay(int width) const;
    // The label at `width`: the short one where the widest weekday's name
    // would not fit, so every column of the grid names its days alike and
    // none is broken inside its name.
    QString labelAt(int width) const;

    struct Laid {
        int width = -1;
        QList<QStringList> lines;
    };

    CalendarScreen::DayCell m_cell;
    QString m_fullLabel;
    QList<Piece> m_pieces;
    // The widest weekday's name in the day's font, or 0 where the cell has
    // one label only.
    int m_widestName = 0;
    mutable std::array<Laid, 3> m_laid;
    mutable std::size_t m_nextLaid = 0;
};

// A task of the list, its title wrapped in full: dragging it carries the
// task's id as text. The keyboard reaches it too: Return or Space on it
// books it, on the day the agenda has chosen; assistive tools see a button
// named by the title, whose Press does the same.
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
