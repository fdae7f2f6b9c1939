#pragma once
#include "records/task.h"
#include <QColor>
#include <QIcon>
#include <QWidget>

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

protected:
    void paintEvent(QPaintEvent *) override;
    void changeEvent(QEvent *event) override;

private:
    int iconSize() const; // follows the font
    void refreshIcon();

    WorkPriority value;
    QIcon icon; // the priority's symbol at iconSize() in color()
};
