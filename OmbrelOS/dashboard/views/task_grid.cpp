#include "dashboard/views/task_grid.h"

#include "core/identity.h"
#include "dashboard/work_area.h"
#include "records/saving.h"
#include "ui/kit.h"
#include "ui/priority_badge.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace {
constexpr int pad = 12;

// The grid's panel: white at 3.5 % with rounded corners.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 10, 10);
        p.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.035f));
    }
};

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(Kit::color(Kit::Color::separator).name()));
    return line;
}

QLabel *cell(const QString &text, int width, Qt::Alignment align, QWidget *parent)
{
    QLabel *label = Kit::plainLabel(text, Kit::TextStyle::body, parent);
    label->setWordWrap(true);
    label->setFixedWidth(width);
    label->setAlignment(align | Qt::AlignVCenter);
    return label;
}

// A row as tall as its tallest cell at its column's width, so that a long
// text takes more lines and short rows stay short.
void fitHeight(QWidget *row)
{
    int tallest = 0;
    for (QWidget *child : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        const int h = child->hasHeightForWidth() ? child->heightForWidth(child->minimumWidth()) : child->sizeHint().height();
        tallest = std::max(tallest, std::max(h, child->minimumHeight()));
    }
    row->setFixedHeight(tallest + 2 * pad);
}

// A borderless button whose title wraps within its column.
QPushButton *titleButton(const QString &title, int width, QWidget *parent)
{
    auto *button = Kit::name(new QPushButton(parent), QStringLiteral("gridTask"), title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 0; text-align: left; }"));
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(0, 0, 0, 0);
    QLabel *text = Kit::plainLabel(title, Kit::TextStyle::body, button);
    text->setWordWrap(true);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    Kit::setTextColor(text, Kit::Color::accent);
    line->addWidget(text);
    button->setFixedWidth(width);
    button->setMinimumHeight(text->heightForWidth(width));
    return button;
}
} // namespace

QList<std::pair<QString, int>> TaskGridView::columns()
{
    return {{QStringLiteral("Tarefa"), 240},     {QStringLiteral("Projeto"), 180},   {QStringLiteral("Responsável"), 150},
            {QStringLiteral("Estado"), 140},     {QStringLiteral("Prioridade"), 100}, {QStringLiteral("Prazo"), 110}};
}

TaskGridView::TaskGridView(Store &store, const QList<WorkTask> &tasks, std::function<void(const WorkTask &)> edit,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("taskGrid"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("taskGridScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);

    auto *panel = new Panel(scroll);
    auto *stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    const QList<std::pair<QString, int>> cols = columns();
    const auto alignment = [](int col) { return col >= 4 ? Qt::AlignHCenter : Qt::AlignLeft; };

    auto *header = new QWidget(panel);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(pad, pad, pad, pad);
    for (int c = 0; c < cols.size(); ++c) {
        QLabel *label = cell(cols[c].first, cols[c].second, alignment(c), header);
        Kit::setTextStyle(label, Kit::TextStyle::caption);
        Kit::setTextColor(label, Kit::Color::secondary);
        headerRow->addWidget(label);
    }
    headerRow->addStretch();
    fitHeight(header);
    stack->addWidget(header);
    stack->addWidget(divider(panel));

    const World &world = store.world();
    for (const WorkTask &task : tasks) {
        auto *row = new QWidget(panel);
        row->setObjectName(QStringLiteral("gridRow:") + uuidText(task.id));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(pad, pad, pad, pad);
        QPushButton *title = titleButton(task.title, cols[0].second, row);
        connect(title, &QPushButton::clicked, this, [edit, task] {
            if (edit)
                edit(task);
        });
        line->addWidget(title);
        line->addWidget(cell(WorkArea::projectCell(world, task), cols[1].second, Qt::AlignLeft, row));
        line->addWidget(cell(Saving::ownerLabel(world, task), cols[2].second, Qt::AlignLeft, row));
        line->addWidget(cell(WorkStatuses::label(task.status), cols[3].second, Qt::AlignLeft, row));
        auto *badgeCell = new QWidget(row);
        badgeCell->setFixedWidth(cols[4].second);
        auto *badgeLine = new QHBoxLayout(badgeCell);
        badgeLine->setContentsMargins(0, 0, 0, 0);
        badgeLine->addWidget(new PriorityBadge(task.priority, badgeCell), 0, Qt::AlignCenter);
        line->addWidget(badgeCell);
        QLabel *due = cell(WorkArea::dueCell(task), cols[5].second, Qt::AlignHCenter, row);
        due->setObjectName(QStringLiteral("gridDue"));
        line->addWidget(due);
        line->addStretch();
        fitHeight(row);
        stack->addWidget(row);
        stack->addWidget(divider(panel));
    }
    stack->addStretch();
    int width = 2 * pad, height = 0;
    for (const auto &c : cols)
        width += c.second + headerRow->spacing();
    panel->setMinimumWidth(width);
    for (QWidget *child : panel->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        height += child->maximumHeight() < QWIDGETSIZE_MAX ? child->maximumHeight() : child->sizeHint().height();
    panel->setFixedHeight(height);
    scroll->setWidget(panel);
    // Only the columns scroll sideways: the grid takes its rows' full height.
    scroll->setFixedHeight(height + scroll->horizontalScrollBar()->sizeHint().height());
    outer->addStretch(); // given more room, the grid stays at the top
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}
