#pragma once
#include <QColor>
#include <QIcon>
#include <QPainterPath>
#include <QWidget>

// The product's mark: one thick stroke with round ends, drawn, never loaded.
class TeravinMark : public QWidget {
    Q_OBJECT
public:
    explicit TeravinMark(QColor fill, QWidget *parent = nullptr);

    // The filled outline of the mark scaled into `rect`: the centre line is
    // laid out on a 340 × 340 grid (x with the width, y with the height)
    // and stroked 26 grid units wide, measured on the width.
    static QPainterPath path(const QRectF &rect);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QColor fill;
};

// The program's icon: the mark in its warm colour on a dark rounded square,
// drawn at the usual icon sizes (the installed SVG icon is the same drawing).
QIcon applicationIcon();

class QLabel;

// The mark in its warm colour beside "teravin.", read as "Teravin".
class TeravinWordmark : public QWidget {
    Q_OBJECT
public:
    explicit TeravinWordmark(QWidget *parent = nullptr);

    // Smaller, for a short window (a laptop's screen with larger text),
    // whose height goes to the content.
    void setCompact(bool compact);

private:
    QLabel *m_name;
    TeravinMark *m_mark;
    bool m_compact = false;
};
