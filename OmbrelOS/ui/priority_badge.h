#pragma once
#include "records/task.h"
#include <QColor>
#include <QIcon>
#include <QWidget>

class QPainter;

// The small coloured pill of a task's priority: symbol and stored label in
// the priority's colour, on the same colour at 13 % opacity.
class PriorityBadge : public QWidget {
    Q_OBJECT
public:
    explicit PriorityBadge(WorkPriority priority, QWidget *parent = nullptr);

    WorkPriority priority() const { return value; }
    void setPriority(WorkPriority priority);
    QString text() const;  // the stored label, as shown
    QColor color() const;  // of text and symbol
    QColor tint() const;   // of the pill

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The pill as the badge draws it, for views that draw their rows
    // instead of making widgets: its size, and the pill centred in `area`.
    static QSize pillSize(WorkPriority priority);
    static void paintPill(QPainter &painter, const QRect &area, WorkPriority priority);

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    int iconSize() const; // follows the font
    void refreshIcon();

    WorkPriority value;
    QIcon icon; // the priority's symbol at iconSize() in color()
};
