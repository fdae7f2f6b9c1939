#include "calendar/views/day_cells.h"

#include "core/date_text.h"
#include "records/task.h"
#include "ui/accessible_parent.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/pressable_accessible.h"

#include <QApplication>
#include <QDate>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFontMetrics>
#include <QHash>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

using namespace CalendarScreen;

namespace {

QColor faded(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Small enough for seven columns in the narrowest window.
constexpr int equalWidth = 40;

// The widest of the seven weekdays' names in `font`, so the whole grid
// changes to the short labels at once. Every cell of a grid asks with the
// same font: the last few answers are kept, found by comparing the fonts
// (cheaper than naming them).
int widestWeekday(const QFont &font)
{
    struct Known {
        QFont font;
        int widest;
    };
    static QList<Known> known;
    for (const Known &k : std::as_const(known))
        if (k.font == font)
            return k.widest;
    const QFontMetrics metrics(font);
    int most = 0;
    for (int d = 0; d < 7; ++d)
        most = std::max(most, metrics.horizontalAdvance(Text::weekday(QDate(2024, 1, 1).addDays(d))));
    if (known.size() >= 4)
        known.removeFirst();
    known.append(Known{font, most});
    return most;
}

// A task of the list is pressed like a day cell: a button named by its
// title whose Press books it, as Return does.
class TaskRowAccessible final : public QAccessibleWidget {
public:
    explicit TaskRowAccessible(TaskRow *row) : QAccessibleWidget(row, QAccessible::Button) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return row()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString &name) override
    {
        if (name == pressAction()) {
            if (row()->isEnabled() && row()->onBook)
                row()->onBook();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override
    {
        if (name == pressAction())
            return {QStringLiteral("Return"), QStringLiteral("Space")};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    TaskRow *row() const { return static_cast<TaskRow *>(widget()); }
};

// A day of the grid is one of many, as a segment of a row is: a radio
// button named by its date, checked while it is the chosen day, the arrows
// going on to the next day and choosing it.
class DayCellAccessible final : public Kit::PressableAccessible {
public:
    explicit DayCellAccessible(DayCellButton *cell) : Kit::PressableAccessible(cell, QAccessible::RadioButton) {}

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<DayCellButton *>(widget())->cell().selected;
        return s;
    }
};

} // namespace

// ---- DayCellButton -----------------------------------------------------------

namespace {
constexpr int padding = 9; // around the content
constexpr int spacing = 5; // between the day, the items and the counts
constexpr int itemSpacing = 2; // between an item's time and its title
} // namespace

DayCellButton::DayCellButton(const DayCell &cell, QWidget *parent)
    : Kit::FaceButton(QStringLiteral("dayCell"), detailsHeading(cell.day), parent), m_cell(cell),
      m_fullLabel(cell.label)
{
    installAccessible<DayCellButton, DayCellAccessible>();
    // The face button named itself before it was a day.
    remakeAccessible<DayCellAccessible>(this);
    // The grid is one Tab stop, at its chosen day (the view sees to one).
    setFocusPolicy(cell.selected ? Qt::StrongFocus : Qt::ClickFocus);
    setProperty("day", Days::localDate(cell.day));
    setAcceptDrops(true);
    setMinimumSize(equalWidth, cell.week ? 210 : 88);
    // As tall as its row, its content at the top, whatever its neighbours hold.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);

    // A day of another month is dimmed, its background the most (see
    // paintFace): its texts stay at 4.5:1 or more against it.
    const double opacity = cell.outside ? 0.8 : 1.0;
    const auto tint = [opacity](QColor c) { return faded(c, c.alphaF() * opacity); };
    const auto add = [this](const QString &text, const QFont &font, const QColor &colour, int lines, int gap) {
        m_pieces.append(Piece{text, font, colour, lines, gap});
    };
    QStringList said; // what the cell shows, for assistive tools

    // In a narrow column the weekday and the number take two lines rather
    // than lose the number.
    add(cell.label, Kit::font(Kit::TextStyle::boldCaption),
        tint(Kit::color(cell.today     ? Kit::Color::accent
                        : cell.outside ? Kit::Color::secondary
                        : cell.weekend ? Kit::Color::orange
                                       : Kit::Color::text)),
        2, 0);
    const QFont small = Kit::font(Kit::TextStyle::caption);
    const QFont timeFont = Kit::font(Kit::TextStyle::caption, 9.0 / 12);
    const QFont titleFont = Kit::font(Kit::TextStyle::caption, 10.0 / 12);
    for (const CalendarItem &item : cell.shown) {
        if (cell.week)
            add(cellTime(item), timeFont, tint(Kit::color(Kit::Color::secondary)), 1, spacing);
        // Cut to two lines in a week, one in a month.
        add(item.title, titleFont, tint(Kit::color(item.local ? Kit::Color::accent : Kit::Color::blue)),
            cell.week ? 2 : 1, cell.week ? itemSpacing : spacing);
        said << (cell.week ? cellTime(item) + QLatin1Char(' ') + item.title : item.title);
    }
    if (cell.overflow > 0) {
        const QString more = QStringLiteral("+%1").arg(cell.overflow);
        add(more, small, tint(Kit::color(Kit::Color::text)), 1, spacing);
        said << more;
    }
    if (cell.openDeadlines > 0) {
        const QString due = QStringLiteral("%1 prazos").arg(cell.openDeadlines);
        add(due, small, tint(Kit::color(Kit::Color::orange)), 1, spacing);
        said << due;
    }
    setAccessibleDescription(said.join(QStringLiteral(", ")));
    if (m_fullLabel != m_cell.shortLabel && !m_cell.shortLabel.isEmpty())
        m_widestName = widestWeekday(m_pieces.first().font);
}

const QList<QStringList> &DayCellButton::lay(int width) const
{
    for (const Laid &laid : m_laid)
        if (laid.width == width)
            return laid.lines;
    Laid &laid = m_laid[m_nextLaid];
    m_nextLaid = (m_nextLaid + 1) % m_laid.size();
    const int inner = std::max(1, width - 2 * padding);
    laid.lines.clear();
    for (const Piece &piece : m_pieces)
        laid.lines.append(
            Kit::wrapLines(laid.lines.isEmpty() ? labelAt(width) : piece.text, piece.font, inner, piece.lines));
    laid.width = width;
    return laid.lines;
}

QString DayCellButton::labelAt(int width) const
{
    if (m_widestName == 0)
        return m_fullLabel;
    return m_widestName <= width - 2 * padding ? m_fullLabel : m_cell.shortLabel;
}

void DayCellButton::resizeEvent(QResizeEvent *event)
{
    FaceButton::resizeEvent(event);
    m_cell.label = labelAt(width());
}

QList<QStringList> DayCellButton::drawnTexts() const { return lay(width()); }

QList<QColor> DayCellButton::drawnColours() const
{
    QList<QColor> out;
    for (const Piece &piece : m_pieces)
        out.append(piece.colour);
    return out;
}

int DayCellButton::heightForWidth(int width) const
{
    // The layouts ask at several widths as they settle. A text of one line
    // at most takes that line at any of them, and only the others are
    // wrapped to learn their height; the texts are laid out whole, cut
    // where they must be, for painting at the width the cell takes.
    const int inner = std::max(1, width - 2 * padding);
    int height = 2 * padding;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        qsizetype lines = 1;
        if (piece.lines != 1)
            lines = Kit::wrapLines(i == 0 ? labelAt(width) : piece.text, piece.font, inner, piece.lines).size();
        height += piece.gap + Kit::linesHeight(piece.font, std::max<qsizetype>(1, lines));
    }
    return std::max(height, minimumHeight());
}

QSize DayCellButton::sizeHint() const { return {equalWidth, heightForWidth(3 * equalWidth)}; }
QSize DayCellButton::minimumSizeHint() const { return {equalWidth, minimumHeight()}; }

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

    // The texts from the top leading corner down, as far as the cell goes.
    const QList<QStringList> &lines = lay(width());
    const int inner = std::max(1, width() - 2 * padding);
    p.save();
    p.setClipRect(rect().adjusted(padding, padding, -padding, -padding));
    int y = padding;
    for (qsizetype i = 0; i < m_pieces.size(); ++i) {
        const Piece &piece = m_pieces[i];
        p.setFont(piece.font);
        p.setPen(piece.colour);
        y += piece.gap;
        Kit::drawLines(p, QPoint(padding, y), inner, lines[i]);
        y += Kit::linesHeight(piece.font, lines[i].size());
    }
    p.restore();
}

void DayCellButton::keyPressEvent(QKeyEvent *event)
{
    static const QHash<int, int> steps{{Qt::Key_Left, -1}, {Qt::Key_Right, 1}, {Qt::Key_Up, -7}, {Qt::Key_Down, 7}};
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (const auto step = steps.constFind(event->key()); plain && step != steps.cend() && onMove)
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
    installAccessible<TaskRow, TaskRowAccessible>();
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
