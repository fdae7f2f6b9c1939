#include "dashboard/views/task_grid.h"

#include "core/date_text.h"
#include "core/typed_date.h"
#include "ui/kit.h"
#include "ui/lines_label.h"
#include "ui/priority_badge.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <algorithm>
#include <functional>
#include <map>

namespace {
constexpr int pad = 12;       // around a row's and the header's cells
constexpr int gap = 8;        // between two cells of a row
constexpr int shortest = 240; // the grid shrinks to its rows, but not below this, to fit its section
constexpr int bottomMargin = 24;

// Where a column's content lies in its section: the first and the last
// section also hold the row's padding.
int sectionWidth(int column, int width)
{
    return width + (column == 0 ? pad : 0) + (column == TaskGridModel::columnTotal - 1 ? pad : gap);
}
QRect contentRect(const QRect &section, int column, int width)
{
    return QRect(section.left() + (column == 0 ? pad : 0), section.top() + pad, width, section.height() - 2 * pad);
}
Qt::Alignment alignment(int column) { return TaskGridModel::alignment(column); }
// The columns whose texts wrap between words (a state only where its column
// is narrower than it), and those of names among them, which share the room
// the others leave.
bool wraps(int column) { return column <= TaskGridModel::status; }
bool shares(int column) { return column <= TaskGridModel::owner; }

QColor divider() { return Kit::color(Kit::Color::separator); }
} // namespace

// ---- Wrapping ------------------------------------------------------------------

// A text's lines at a width, broken between words as a label breaks them
// (a word longer than the width as the kit breaks it). Words are measured
// once and kept; the lines of a text too.
class TaskGridView::Wrap {
public:
    explicit Wrap(const QFont &font)
        : m_font(font), m_metrics(font), m_space(m_metrics.horizontalAdvance(QLatin1Char(' ')))
    {
    }

    const QStringList &lines(const QString &text, int width)
    {
        auto &known = m_lines[width];
        if (known.size() > 50000)
            known.clear();
        auto at = known.constFind(text);
        if (at == known.cend())
            at = known.insert(text, layout(text, width));
        return *at;
    }

private:
    qreal word(const QString &w)
    {
        if (m_words.size() > 50000)
            m_words.clear();
        auto at = m_words.constFind(w);
        if (at == m_words.cend())
            at = m_words.insert(w, m_metrics.horizontalAdvance(w));
        return *at;
    }

    QStringList layout(const QString &text, int width) const
    {
        QStringList out;
        for (const QString &paragraph : text.split(QLatin1Char('\n'))) {
            QString line;
            qreal used = 0;
            bool first = true;
            for (const QString &w : paragraph.split(QLatin1Char(' '))) {
                const qreal advance = const_cast<Wrap *>(this)->word(w);
                if (!first && used + m_space + advance <= width) {
                    line += QLatin1Char(' ') + w;
                    used += m_space + advance;
                    continue;
                }
                if (!first)
                    out.append(line);
                first = false;
                line = w;
                used = advance;
                // A word wider than the column: at its syllables, or cut
                // with "…"; its last piece goes on with the next words.
                if (used > width) {
                    const QStringList pieces = Kit::breakWord(w, m_font, width);
                    out.append(pieces.first(pieces.size() - 1));
                    line = pieces.last();
                    used = m_metrics.horizontalAdvance(line);
                }
            }
            out.append(line);
        }
        return out;
    }

    QFont m_font;
    QFontMetricsF m_metrics;
    qreal m_space;
    QHash<QString, qreal> m_words;
    QHash<int, QHash<QString, QStringList>> m_lines;
};

// ---- Drawing -------------------------------------------------------------------

// Draws a row's cells: texts as their lines, the title in the accent
// colour, the priority as its badge, a divider under every row.
class TaskGridView::Delegate : public QStyledItemDelegate {
public:
    explicit Delegate(TaskGridView *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const int column = index.column();
        const QRect cell = option.rect;
        painter->save();
        if (option.state & QStyle::State_Selected)
            painter->fillRect(cell, QColor::fromRgbF(1, 1, 1, 0.06f));
        // Every cell's content is centred on the row's height.
        const QRect content = contentRect(cell, column, m_grid->columnWidth(column));
        if (column == TaskGridModel::priority) {
            PriorityBadge::paintPill(*painter, content, WorkPriority(index.data(TaskGridModel::priorityRole).toInt()));
        } else {
            painter->setFont(m_grid->font());
            painter->setPen(Kit::color(column == TaskGridModel::title ? Kit::Color::accent : Kit::Color::text));
            // A cell of one line ends in "…" where its column is too narrow.
            const QStringList lines = wraps(column) ? m_grid->lines(index.row(), column)
                                                    : Kit::wrapLines(index.data().toString(), m_grid->font(), content.width(), 1);
            const int step = QFontMetrics(m_grid->font()).lineSpacing();
            const int block = int(lines.size()) * step;
            QRect line(content.left(), content.top() + std::max(0, (content.height() - block) / 2), content.width(), step);
            painter->setClipRect(cell);
            if (alignment(column) == Qt::AlignLeft) {
                // A name in its own direction, from the row's leading edge.
                Kit::drawLines(*painter, line.topLeft(), line.width(), lines);
                line.translate(0, step * int(lines.size()));
            } else {
                for (const QString &text : lines) {
                    painter->drawText(line, int(alignment(column) | Qt::AlignVCenter) | Qt::TextSingleLine, text);
                    line.translate(0, step);
                }
            }
            painter->setClipping(false);
            // The keyboard's row shows a ring around its title.
            const QTableView *table = m_grid->table();
            if (column == TaskGridModel::title && table->hasFocus() && table->currentIndex().row() == index.row()) {
                const QRectF text(content.left(), line.top() - block, content.width(), block);
                Kit::paintFocusRing(*painter, text.adjusted(-5, -5, 5, 5), 5);
            }
        }
        painter->fillRect(QRect(cell.left(), cell.bottom(), cell.width(), 1), divider());
        painter->restore();
    }

private:
    TaskGridView *m_grid;
};

// The header row: the columns' names in the caption style and the
// secondary colour, a divider under them.
class TaskGridView::Header : public QHeaderView {
public:
    Header(const TaskGridView *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
    {
        setFont(Kit::font(Kit::TextStyle::caption));
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
        setStretchLastSection(false);
        setFixedHeight(QFontMetrics(font()).height() + 2 * pad + 1);
        // No background of its own: the grid's panel shows through.
        setAutoFillBackground(false);
        viewport()->setAutoFillBackground(false);
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int section) const override
    {
        const QList<std::pair<QString, int>> cols = TaskGridView::columns();
        if (section < 0 || section >= cols.size())
            return;
        painter->save();
        painter->setFont(font());
        painter->setPen(Kit::color(Kit::Color::secondary));
        const QRect content = contentRect(rect, section, m_grid->columnWidth(section));
        painter->drawText(content, int(alignment(section) | Qt::AlignVCenter) | Qt::TextSingleLine, cols.at(section).first);
        painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), divider());
        painter->restore();
    }

private:
    const TaskGridView *m_grid;
};

// ---- The table -----------------------------------------------------------------

TaskGridTable::TaskGridTable(QWidget *parent) : QTableView(parent)
{
    setObjectName(QStringLiteral("taskGridTable"));
    setAccessibleName(QStringLiteral("Grelha"));
    setAccessibleDescription(QStringLiteral("Tarefas")); // not the switch "Grelha" that shows it
    setMouseTracking(true);
    setTabKeyNavigation(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(false);
    setWordWrap(true);
    setCornerButtonEnabled(false);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    // The rows draw their own selected look.
    QPalette look = palette();
    look.setColor(QPalette::Highlight, Qt::transparent);
    setPalette(look);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) {
        if (index.isValid() && index.column() == TaskGridModel::title && onOpen)
            onOpen(index.row());
    });
}

void TaskGridTable::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (currentIndex().isValid() && onOpen) {
            onOpen(currentIndex().row());
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void TaskGridTable::mouseMoveEvent(QMouseEvent *event)
{
    // Only the titles react to the pointer.
    const QModelIndex under = indexAt(event->position().toPoint());
    viewport()->setCursor(under.isValid() && under.column() == TaskGridModel::title ? Qt::PointingHandCursor
                                                                                      : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}

void TaskGridTable::leaveEvent(QEvent *event)
{
    viewport()->unsetCursor();
    QTableView::leaveEvent(event);
}

// ---- The grid ------------------------------------------------------------------

QList<std::pair<QString, int>> TaskGridView::columns()
{
    return {{QStringLiteral("Tarefa"), 240},     {QStringLiteral("Projeto"), 180},   {QStringLiteral("Responsável"), 150},
            {QStringLiteral("Estado"), 140},     {QStringLiteral("Prioridade"), 100}, {QStringLiteral("Prazo"), 140}};
}

TaskGridView::TaskGridView(Store &store, const QList<WorkTask> &tasks, std::function<void(const WorkTask &)> edit,
                           QWidget *parent)
    : QWidget(parent), m_store(store), m_edit(std::move(edit)), m_model(new TaskGridModel(this)),
      m_table(new TaskGridTable(this))
{
    setObjectName(QStringLiteral("taskGrid"));
    setFont(Kit::font(Kit::TextStyle::body));
    m_wrap = std::make_unique<Wrap>(font());
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_table);

    for (const auto &column : columns())
        m_widths.append(Kit::textScaled(column.second));
    m_table->setHorizontalHeader(new Header(this, m_table));
    m_table->setModel(m_model);
    m_table->setItemDelegate(new Delegate(this));
    for (int c = 0; c < m_widths.size(); ++c)
        m_table->horizontalHeader()->resizeSection(c, sectionWidth(c, m_widths.at(c)));
    // The columns follow the room the table shows them in.
    m_table->viewport()->installEventFilter(this);
    m_table->onOpen = [this](int row) {
        if (m_edit && row >= 0 && row < m_model->tasks().size())
            m_edit(m_model->tasks().at(row));
    };
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTasks(tasks);
}

TaskGridView::~TaskGridView() = default;

QTableView *TaskGridView::table() const { return m_table; }

QStringList TaskGridView::lines(int row, int column) const
{
    return m_wrap->lines(m_model->text(row, column), m_widths.at(column));
}

int TaskGridView::widestContent(int column, bool tight) const
{
    const QFontMetrics body(font()), caption(Kit::font(Kit::TextStyle::caption));
    int widest = caption.horizontalAdvance(columns().at(column).first);
    switch (column) {
    case TaskGridModel::status:
        for (WorkStatus s : WorkStatuses::all()) {
            const QString label = WorkStatuses::label(s);
            for (const QString &word : tight ? label.split(u' ', Qt::SkipEmptyParts) : QStringList{label})
                widest = std::max(widest, body.horizontalAdvance(word));
        }
        break;
    case TaskGridModel::priority:
        for (WorkPriority p : {WorkPriority::normal, WorkPriority::high, WorkPriority::urgent})
            widest = std::max(widest, PriorityBadge::pillSize(p).width());
        break;
    case TaskGridModel::due:
        // Every month's abbreviation, on a day and a year of two and four
        // of the widest figures.
        for (int month = 1; month <= 12; ++month)
            for (const QDate day : {QDate(2000, month, 28), QDate(2088, month, 18)})
                widest = std::max(widest, body.horizontalAdvance(tight ? Text::fieldDate(day)
                                                                       : Text::abbreviatedDate(day)));
        break;
    default:
        break;
    }
    return widest + 4; // room for the text's own overhang
}

void TaskGridView::fitColumns()
{
    // The columns of names share what the others leave, in proportion to
    // their widths (as drawn for a body of 14 pixels, so at the desktop's
    // text size), down to a third of them, and further where the grid lacks
    // the room down to their header, never narrower: below that the grid
    // scrolls sideways rather than cut a header or wrap a name letter by
    // letter.
    // The other columns (state, priority, deadline) are as wide as the
    // widest of what they can show and their header, so a narrow grid
    // keeps every date whole and leaves the names the rest. Where even the
    // names' headers lack the room beside them, the states wrap between
    // their words and the deadlines take their numeric form.
    const QList<std::pair<QString, int>> cols = columns();
    const int room = m_table->viewport()->width();
    int fixed = 0, preferred = 0;
    QList<int> least(cols.size());
    const auto measure = [&](bool tight) {
        fixed = 2 * pad + gap * int(cols.size() - 1);
        preferred = 0;
        int floors = fixed;
        for (int c = 0; c < cols.size(); ++c) {
            least[c] = shares(c) ? Kit::textScaled(cols.at(c).second) : widestContent(c, tight);
            (shares(c) ? preferred : fixed) += least[c];
            floors += shares(c) ? widestContent(c) : least[c];
        }
        return floors;
    };
    const bool tight = measure(false) > room;
    if (tight)
        measure(true);
    m_model->setNumericDates(tight);
    const int share = room - fixed;
    QList<int> widths = least;
    if (share < preferred) {
        // Each name's proportional width, then narrowed towards its floor
        // (a third, else its header) by what the columns take beyond the
        // share, each in proportion to how far above its floor it is.
        const auto squeeze = [&](const std::function<int(int)> &floor) {
            int used = 0, above = 0;
            for (int c = 0; c < cols.size(); ++c)
                if (shares(c)) {
                    widths[c] = std::max(least.at(c) * std::max(share, 0) / preferred, floor(c));
                    used += widths[c];
                    above += widths[c] - floor(c);
                }
            const int over = used - share;
            if (over <= 0 || above == 0)
                return over <= 0;
            for (int c = 0; c < cols.size(); ++c)
                if (shares(c))
                    widths[c] -= int((qint64(widths[c] - floor(c)) * std::min(over, above) + above - 1) / above);
            return over <= above;
        };
        if (!squeeze([&](int c) { return std::max(least.at(c) / 3, widestContent(c)); }))
            squeeze([&](int c) { return widestContent(c); });
    }
    if (widths == m_widths)
        return;
    m_widths = widths;
    for (int c = 0; c < m_widths.size(); ++c)
        m_table->horizontalHeader()->resizeSection(c, sectionWidth(c, m_widths.at(c)));
    sizeRows();
    fitHeight();
    m_table->viewport()->update();
}

void TaskGridView::setTasks(const QList<WorkTask> &tasks)
{
    // The keyboard's task and the scroll position stay with the rows.
    const QModelIndex current = m_table->currentIndex();
    const std::optional<QUuid> currentTask = current.isValid() && current.row() < m_model->tasks().size()
                                                 ? std::optional<QUuid>(m_model->tasks().at(current.row()).id)
                                                 : std::nullopt;
    const int column = current.isValid() ? current.column() : 0;
    const int down = m_table->verticalScrollBar()->value(), across = m_table->horizontalScrollBar()->value();
    const bool reset = tasks.size() != m_model->tasks().size()
                       || !std::equal(tasks.cbegin(), tasks.cend(), m_model->tasks().cbegin(),
                                      [](const WorkTask &a, const WorkTask &b) { return a.id == b.id; });

    m_model->setTasks(m_store.world(), tasks);
    sizeRows();
    if (reset) {
        if (currentTask)
            if (const int row = m_model->rowOf(*currentTask); row >= 0)
                m_table->setCurrentIndex(m_model->index(row, column));
        m_table->verticalScrollBar()->setValue(down);
        m_table->horizontalScrollBar()->setValue(across);
    }
    fitHeight();
}

// Rows are as tall as their longest text; most rows of a list share one
// height, which becomes the default, so only the others are set one by one.
void TaskGridView::sizeRows()
{
    const int step = QFontMetrics(font()).lineSpacing();
    const int badge = PriorityBadge::pillSize(WorkPriority::normal).height();
    const int rows = int(m_model->tasks().size());
    QList<int> heights(rows);
    std::map<int, int> counts;
    for (int r = 0; r < rows; ++r) {
        qsizetype lineCount = 1;
        for (int c = TaskGridModel::title; c <= TaskGridModel::status; ++c)
            lineCount = std::max(lineCount, lines(r, c).size());
        heights[r] = std::max(int(lineCount) * step, badge) + 2 * pad;
        ++counts[heights[r]];
    }
    QHeaderView *side = m_table->verticalHeader();
    const auto common = std::max_element(counts.cbegin(), counts.cend(),
                                         [](const auto &a, const auto &b) { return a.second < b.second; });
    const int usual = common != counts.cend() ? common->first : std::max(step, badge) + 2 * pad;
    if (side->defaultSectionSize() != usual)
        side->setDefaultSectionSize(usual);
    for (int r = 0; r < rows; ++r)
        if (side->sectionSize(r) != heights[r])
            side->resizeSection(r, heights[r]);
}

QSize TaskGridView::sizeHint() const
{
    const int width = m_table->horizontalHeader()->length();
    const int height = m_table->horizontalHeader()->height() + m_table->verticalHeader()->length()
                       + m_table->horizontalScrollBar()->sizeHint().height();
    return QSize(width, height);
}

// The grid takes its rows' height, but no more than its scrolling section
// shows below its top: then the rows scroll inside it, under the header,
// and the section around it does not.
void TaskGridView::fitHeight()
{
    if (!m_scroller)
        for (QWidget *w = parentWidget(); w; w = w->parentWidget())
            if (auto *area = qobject_cast<QScrollArea *>(w)) {
                m_scroller = area->viewport();
                m_scroller->installEventFilter(this);
                break;
            }
    int height = sizeHint().height();
    const auto *area = m_scroller ? static_cast<QScrollArea *>(m_scroller->parentWidget()) : nullptr;
    if (area && area->widget() && area->widget()->isAncestorOf(this)) {
        const int top = mapTo(area->widget(), QPoint(0, 0)).y();
        height = std::min(height, std::max(m_scroller->height() - top - bottomMargin, shortest));
    }
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

bool TaskGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroller && event->type() == QEvent::Resize)
        fitHeight();
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QWidget::eventFilter(watched, event);
}

void TaskGridView::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    fitHeight();
}

void TaskGridView::paintEvent(QPaintEvent *)
{
    // The grid's panel: white at 3.5 % with rounded corners.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.035f));
}
