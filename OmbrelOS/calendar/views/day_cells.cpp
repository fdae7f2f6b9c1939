#include "calendar/views/day_cells.h"

#include "records/task.h"
#include "ui/kit.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

using namespace CalendarScreen;

namespace {

QColor faded(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Small enough for seven columns in the narrowest window.
constexpr int equalWidth = 40;

} // namespace

// ---- DayCellButton -----------------------------------------------------------

DayCellButton::DayCellButton(const DayCell &cell, QWidget *parent)
    : Kit::FaceButton(QStringLiteral("dayCell"), detailsHeading(cell.day), parent), m_cell(cell)
{
    setProperty("day", Days::localDate(cell.day));
    setAcceptDrops(true);
    setMinimumSize(equalWidth, cell.week ? 210 : 88);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(9, 9, 9, 9);
    stack->setSpacing(5);
    QStringList said; // what the cell shows, for assistive tools
    const double opacity = cell.outside ? 0.55 : 1.0;
    auto tint = [opacity](QWidget *w, QColor c) { Kit::setTextColor(w, faded(c, c.alphaF() * opacity)); };

    auto *label = new Kit::LinesLabel(cell.label, Kit::font(Kit::TextStyle::boldCaption), 1, this);
    label->setObjectName(QStringLiteral("dayLabel"));
    tint(label, Kit::color(cell.today     ? Kit::Color::accent
                           : cell.outside ? Kit::Color::secondary
                           : cell.weekend ? Kit::Color::orange
                                          : Kit::Color::text));
    stack->addWidget(label);

    const QFont small = Kit::font(Kit::TextStyle::caption);
    for (const CalendarItem &item : cell.shown) {
        auto *entry = new QVBoxLayout;
        entry->setSpacing(2);
        if (cell.week) {
            QFont f = small;
            f.setPixelSize(9);
            auto *time = new Kit::LinesLabel(cellTime(item), f, 1, this);
            tint(time, Kit::color(Kit::Color::secondary));
            entry->addWidget(time);
        }
        QFont f = small;
        f.setPixelSize(10);
        // Cut to two lines in a week, one in a month.
        auto *title = new Kit::LinesLabel(item.title, f, cell.week ? 2 : 1, this);
        title->setObjectName(QStringLiteral("cellItem"));
        tint(title, Kit::color(item.local ? Kit::Color::accent : Kit::Color::blue));
        entry->addWidget(title);
        stack->addLayout(entry);
        said << (cell.week ? cellTime(item) + QLatin1Char(' ') + item.title : item.title);
    }
    if (cell.overflow > 0) {
        QLabel *more = Kit::plainLabel(QStringLiteral("+%1").arg(cell.overflow), Kit::TextStyle::caption, this);
        more->setObjectName(QStringLiteral("cellOverflow"));
        tint(more, Kit::color(Kit::Color::text));
        stack->addWidget(more);
        said << more->text();
    }
    if (cell.openDeadlines > 0) {
        QLabel *due =
            Kit::plainLabel(QStringLiteral("%1 prazos").arg(cell.openDeadlines), Kit::TextStyle::caption, this);
        due->setObjectName(QStringLiteral("cellDeadlines"));
        tint(due, Kit::color(Kit::Color::orange));
        stack->addWidget(due);
        said << due->text();
    }
    stack->addStretch();
    setAccessibleDescription(said.join(QStringLiteral(", ")));
}

QSize DayCellButton::sizeHint() const { return {equalWidth, FaceButton::sizeHint().height()}; }
QSize DayCellButton::minimumSizeHint() const { return {equalWidth, FaceButton::minimumSizeHint().height()}; }

void DayCellButton::paintFace(QPainter &p, const QPainterPath &shape)
{
    const QColor orange = Kit::color(Kit::Color::orange);
    const QColor white(255, 255, 255);
    QColor fill = m_cell.selected                    ? faded(Kit::color(Kit::Color::accent), 0.12)
                  : m_cell.weekend && m_cell.outside ? faded(orange, 0.035)
                  : m_cell.weekend                   ? faded(orange, 0.09)
                  : m_cell.outside                   ? faded(white, 0.018)
                                                     : faded(white, 0.035);
    if (m_cell.outside)
        fill.setAlphaF(fill.alphaF() * 0.55);
    p.fillPath(shape, fill);
    if (m_cell.selected)
        p.strokePath(shape, QPen(faded(Kit::color(Kit::Color::accent), 0.5), 1));
}

void DayCellButton::keyPressEvent(QKeyEvent *event)
{
    static const QHash<int, int> steps{{Qt::Key_Left, -1}, {Qt::Key_Right, 1}, {Qt::Key_Up, -7}, {Qt::Key_Down, 7}};
    if (const auto step = steps.constFind(event->key()); step != steps.cend() && onMove)
        onMove(*step);
    else
        FaceButton::keyPressEvent(event);
}

void DayCellButton::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DayCellButton::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    event->acceptProposedAction();
    if (onDrop)
        onDrop(event->mimeData()->text());
}

// ---- TaskRow -----------------------------------------------------------------

TaskRow::TaskRow(const WorkTask &task, QWidget *parent)
    : Kit::LinesLabel(task.title, Kit::font(Kit::TextStyle::body), 0, parent), m_id(task.id)
{
    setObjectName(QStringLiteral("taskRow"));
    setContentsMargins(8, 8, 8, 8);
    setCursor(Qt::OpenHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleDescription(QStringLiteral("Enter ou Espaço abre uma reserva de 1 hora às 09:00 no dia escolhido."));
}

void TaskRow::paintEvent(QPaintEvent *event)
{
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.04f));
    }
    LinesLabel::paintEvent(event);
    if (hasFocus()) {
        QPainter p(this);
        Kit::paintFocusRing(p, rect(), 6);
    }
}

void TaskRow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && onBook) {
        if (!event->isAutoRepeat())
            onBook();
        return;
    }
    LinesLabel::keyPressEvent(event);
}

void TaskRow::mousePressEvent(QMouseEvent *event) { m_press = event->position().toPoint(); }

void TaskRow::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton)
        || (event->position().toPoint() - m_press).manhattanLength() < QApplication::startDragDistance())
        return;
    auto *mime = new QMimeData;
    mime->setText(dragText(m_id));
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(grab());
    drag->exec(Qt::CopyAction);
}
