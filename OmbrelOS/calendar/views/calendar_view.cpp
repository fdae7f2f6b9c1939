#include "calendar/views/calendar_view.h"

#include "calendar/services/bridge.h"
#include "calendar/views/event_editor.h"
#include "editor/views/workspace_editor.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace CalendarScreen;

namespace {

QColor faded(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// One day of the week or month grid: paints its own background and border,
// selects its day on a click and takes dropped task ids.
class DayCellWidget final : public QWidget {
public:
    DayCellWidget(const DayCell &cell, std::function<void()> onClick, std::function<void(const QString &)> onDrop,
                  QWidget *parent)
        : QWidget(parent), m_cell(cell), m_click(std::move(onClick)), m_drop(std::move(onDrop))
    {
        setObjectName(QStringLiteral("dayCell"));
        setProperty("day", Days::localDate(cell.day));
        setAcceptDrops(true);
        setCursor(Qt::PointingHandCursor);
        setMinimumHeight(cell.week ? 210 : 88);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(9, 9, 9, 9);
        stack->setSpacing(5);
        const double opacity = cell.outside ? 0.55 : 1.0;
        auto tint = [opacity](QWidget *w, QColor c) { Kit::setTextColor(w, faded(c, c.alphaF() * opacity)); };

        QLabel *label = Kit::plainLabel(cell.label, Kit::TextStyle::caption, this);
        label->setObjectName(QStringLiteral("dayLabel"));
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        tint(label, Kit::color(cell.today     ? Kit::Color::accent
                               : cell.outside ? Kit::Color::secondary
                               : cell.weekend ? Kit::Color::orange
                                              : Kit::Color::text));
        stack->addWidget(label);

        QFont small = label->font();
        small.setBold(false);
        for (const CalendarItem &item : cell.shown) {
            if (cell.week) {
                QLabel *time = Kit::plainLabel(cellTime(item), Kit::TextStyle::caption, this);
                QFont f = small;
                f.setPixelSize(9);
                time->setFont(f);
                tint(time, Kit::color(Kit::Color::secondary));
                stack->addWidget(time);
            }
            QLabel *title = Kit::plainLabel(item.title, Kit::TextStyle::caption, this);
            title->setObjectName(QStringLiteral("cellItem"));
            QFont f = small;
            f.setPixelSize(10);
            title->setFont(f);
            title->setWordWrap(cell.week);
            title->setMaximumHeight(QFontMetrics(f).lineSpacing() * (cell.week ? 2 : 1));
            tint(title, Kit::color(item.local ? Kit::Color::accent : Kit::Color::blue));
            stack->addWidget(title);
        }
        if (cell.overflow > 0) {
            QLabel *more = Kit::plainLabel(QStringLiteral("+%1").arg(cell.overflow), Kit::TextStyle::caption, this);
            more->setObjectName(QStringLiteral("cellOverflow"));
            tint(more, Kit::color(Kit::Color::text));
            stack->addWidget(more);
        }
        if (cell.openDeadlines > 0) {
            QLabel *due = Kit::plainLabel(QStringLiteral("%1 prazos").arg(cell.openDeadlines), Kit::TextStyle::caption, this);
            due->setObjectName(QStringLiteral("cellDeadlines"));
            tint(due, Kit::color(Kit::Color::orange));
            stack->addWidget(due);
        }
        stack->addStretch();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QColor orange = Kit::color(Kit::Color::orange);
        const QColor white(255, 255, 255);
        QColor fill = m_cell.selected                       ? faded(Kit::color(Kit::Color::accent), 0.12)
                      : m_cell.weekend && m_cell.outside    ? faded(orange, 0.035)
                      : m_cell.weekend                      ? faded(orange, 0.09)
                      : m_cell.outside                      ? faded(white, 0.018)
                                                            : faded(white, 0.035);
        if (m_cell.outside)
            fill.setAlphaF(fill.alphaF() * 0.55);
        p.fillPath(shape, fill);
        if (m_cell.selected)
            p.strokePath(shape, QPen(faded(Kit::color(Kit::Color::accent), 0.5), 1));
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_click();
    }
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (event->mimeData()->hasText())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent *event) override
    {
        if (!event->mimeData()->hasText())
            return;
        event->acceptProposedAction();
        m_drop(event->mimeData()->text());
    }

private:
    DayCell m_cell;
    std::function<void()> m_click;
    std::function<void(const QString &)> m_drop;
};

// A task of the list: dragging it carries the task's id as text.
class TaskRow final : public QLabel {
public:
    TaskRow(const WorkTask &task, QWidget *parent) : QLabel(parent), m_id(task.id)
    {
        setObjectName(QStringLiteral("taskRow"));
        setTextFormat(Qt::PlainText);
        setText(task.title);
        setMargin(8);
        setAutoFillBackground(false);
        setStyleSheet(QStringLiteral("background: rgba(255,255,255,10); border-radius: 6px;"));
        setCursor(Qt::OpenHandCursor);
    }
    static QMimeData *payload(const QUuid &id)
    {
        auto *mime = new QMimeData;
        mime->setText(dragText(id));
        return mime;
    }

protected:
    void mousePressEvent(QMouseEvent *event) override { m_press = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!(event->buttons() & Qt::LeftButton)
            || (event->position().toPoint() - m_press).manhattanLength() < QApplication::startDragDistance())
            return;
        auto *drag = new QDrag(this);
        drag->setMimeData(payload(m_id));
        drag->setPixmap(grab());
        drag->exec(Qt::CopyAction);
    }

private:
    QUuid m_id;
    QPoint m_press;
};

QWidget *panel(QWidget *parent, int radius, const QString &name)
{
    auto *box = new QWidget(parent);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setObjectName(name);
    box->setStyleSheet(QStringLiteral("#%1 { background: rgba(255,255,255,10); border-radius: %2px; }").arg(name).arg(radius));
    return box;
}

} // namespace

CalendarView::CalendarView(Store &store, CalendarBridge &calendar, const Clock &clock, bool configure, QWidget *parent)
    : QWidget(parent), m_store(store), m_calendar(calendar), m_clock(clock), m_configure(configure),
      m_state(clock.now())
{
    setObjectName(QStringLiteral("calendarView"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("calendarScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *content = new QWidget(scroll);
    m_column = new QVBoxLayout(content);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(16);
    scroll->setWidget(content);
    outer->addWidget(scroll);

    connect(&m_store, &Store::worldChanged, this, &CalendarView::scheduleRebuild);
    connect(&m_calendar, &CalendarBridge::changed, this, &CalendarView::scheduleRebuild);
    // The calendars changed outside the program: fetch them anew.
    connect(&m_calendar, &CalendarBridge::storeChanged, this, &CalendarView::refresh, Qt::QueuedConnection);
    rebuild();
}

WorkspaceEditor *CalendarView::editor() const { return m_editor; }
QDialog *CalendarView::externalEditor() const { return m_external; }

QList<QString> CalendarView::ids() const
{
    return m_store.world().workspace().calendarIDs.value_or(QList<QString>{});
}

void CalendarView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    m_settings = m_configure;
    refresh();
    scheduleRebuild();
}

void CalendarView::refresh()
{
    m_calendar.refresh(ids(), m_state.date);
    scheduleRebuild();
}

void CalendarView::shift(int value)
{
    m_state.shift(value);
    refresh();
}

void CalendarView::setMode(const QString &mode)
{
    if (mode == m_state.mode)
        return;
    m_state.setMode(mode);
    refresh();
}

void CalendarView::select(Instant day)
{
    m_state.selectedDate = day;
    scheduleRebuild();
}

void CalendarView::dropText(Instant day, const QString &text)
{
    const std::optional<WorkTask> task = droppedTask(m_store.world().workspace(), text);
    if (!task)
        return;
    openRecord(WorkspaceRecord(workBlock(*task, day)));
}

void CalendarView::openRecord(const WorkspaceRecord &record)
{
    if (m_editor)
        m_editor->reject();
    m_editor = WorkspaceEditor::present(m_store, record, m_store.world().activeSpaceID, this);
}

void CalendarView::openExternal(const CalendarItem &item)
{
    const std::optional<QUuid> space = m_store.world().activeSpaceID;
    if (!space)
        return;
    if (m_external)
        m_external->reject();
    auto *sheet = new EventEditor(m_store, m_calendar, item, *space, this);
    m_external = sheet;
    // Closing fetches anew, since the event may have been changed in the
    // calendar tool meanwhile.
    Kit::openSheet(sheet, [self = QPointer<CalendarView>(this)] {
        if (self)
            self->refresh();
    });
}

void CalendarView::scheduleRebuild()
{
    // Clicks and drops come from widgets of the body: rebuild after they return.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, [this] {
        m_rebuildPending = false;
        rebuild();
    }, Qt::QueuedConnection);
}

void CalendarView::rebuild()
{
    auto *stack = Kit::freshBody(m_column, m_body, m_column->parentWidget(), 16);
    m_body = stack->parentWidget();
    m_body->setObjectName(QStringLiteral("calendarBody"));

    stack->addWidget(buildHeaderRow());
    if (m_settings)
        stack->addWidget(buildConnection());
    QLabel *hint = Kit::secondaryLabel(
        QStringLiteral("Compromissos, prazos e blocos de trabalho · arrasta uma tarefa para um dia para reservar 1 "
                       "hora às 09:00. O prazo da tarefa mantém-se."),
        Kit::TextStyle::caption, m_body);
    hint->setWordWrap(true);
    stack->addWidget(hint);

    // The agenda once per rebuild; every cell and the details filter it.
    const WorkspaceData data = m_store.world().workspace();
    const QList<Instant> days = m_state.days();
    const QList<CalendarItem> items = agenda(data, m_calendar.items(), days);
    if (m_state.mode != dayMode()) {
        auto *gridBox = new QWidget(m_body);
        gridBox->setObjectName(QStringLiteral("calendarGrid"));
        auto *grid = new QGridLayout(gridBox);
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(6);
        grid->setVerticalSpacing(6);
        const Instant now = m_clock.now();
        for (int i = 0; i < days.size(); ++i) {
            grid->addWidget(buildCell(dayCell(m_state, items, data, days[i], now)), i / 7, i % 7);
        }
        for (int c = 0; c < 7; ++c)
            grid->setColumnStretch(c, 1);
        stack->addWidget(gridBox);
    }
    stack->addWidget(buildDetails(items));
    stack->addWidget(buildTasks());
    stack->addStretch();
    m_column->addWidget(m_body);
}

QWidget *CalendarView::buildHeaderRow()
{
    auto *row = new QWidget(m_body);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    QPushButton *back = Kit::button(QString(), QStringLiteral("previousPeriod"), row, QStringLiteral("chevron.left"));
    back->setAccessibleName(QStringLiteral("Anterior"));
    connect(back, &QPushButton::clicked, this, [this] { shift(-1); });
    QPushButton *today = Kit::button(QStringLiteral("Hoje"), QStringLiteral("todayButton"), row);
    connect(today, &QPushButton::clicked, this, [this] {
        m_state.today(m_clock.now());
        refresh();
    });
    QPushButton *next = Kit::button(QString(), QStringLiteral("nextPeriod"), row, QStringLiteral("chevron.right"));
    next->setAccessibleName(QStringLiteral("Seguinte"));
    connect(next, &QPushButton::clicked, this, [this] { shift(1); });
    QLabel *title = Kit::plainLabel(m_state.periodTitle(), Kit::TextStyle::boldTitle2, row);
    title->setObjectName(QStringLiteral("periodTitle"));
    h->addWidget(back);
    h->addWidget(today);
    h->addWidget(next);
    h->addWidget(title);
    h->addStretch();

    auto *picker = new QWidget(row);
    picker->setObjectName(QStringLiteral("modePicker"));
    picker->setAccessibleName(QStringLiteral("Vista"));
    picker->setFixedWidth(220);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    auto *group = new QButtonGroup(picker);
    for (const QString &mode : modes()) {
        QPushButton *b = Kit::button(mode, QStringLiteral("mode") + mode, picker);
        b->setCheckable(true);
        b->setChecked(mode == m_state.mode);
        group->addButton(b);
        segments->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, mode] { setMode(mode); });
    }
    h->addWidget(picker);
    QPushButton *linked = Kit::button(QStringLiteral("Calendários ligados"), QStringLiteral("linkedCalendars"), row);
    connect(linked, &QPushButton::clicked, this, [this] {
        m_settings = !m_settings;
        scheduleRebuild();
    });
    h->addWidget(linked);
    return row;
}

QWidget *CalendarView::buildConnection()
{
    QWidget *box = panel(m_body, 12, QStringLiteral("calendarPanel"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(16, 16, 16, 16);
    v->setSpacing(12);

    auto *row = new QHBoxLayout;
    QLabel *status = Kit::plainLabel(m_calendar.status(), Kit::TextStyle::body, box);
    status->setObjectName(QStringLiteral("calendarStatus"));
    row->addWidget(status);
    row->addStretch();
    QPushButton *authorize =
        Kit::button(QStringLiteral("Autorizar / testar calendários do computador"), QStringLiteral("authorizeCalendar"), box);
    authorize->setEnabled(!m_calendar.busy());
    connect(authorize, &QPushButton::clicked, this, [self = QPointer<CalendarView>(this)] {
        self->m_calendar.connect([self] {
            if (self)
                self->refresh();
        });
    });
    QPushButton *update = Kit::button(QStringLiteral("Atualizar"), QStringLiteral("refreshCalendars"), box);
    update->setEnabled(m_calendar.authorized());
    connect(update, &QPushButton::clicked, this, &CalendarView::refresh);
    row->addWidget(authorize);
    row->addWidget(update);
    v->addLayout(row);

    QLabel *explain = Kit::secondaryLabel(
        QStringLiteral("A consulta respeita os calendários escolhidos para este espaço. Google ou outros serviços podem "
                       "surgir aqui se estiverem sincronizados nas pastas de calendários do computador. Nesta versão a "
                       "app consulta os eventos e permite editar calendários com autorização de escrita."),
        Kit::TextStyle::caption, box);
    explain->setWordWrap(true);
    v->addWidget(explain);

    const QList<QString> chosen = ids();
    for (const CalendarInfo &c : m_calendar.calendars()) {
        auto *toggle = new QCheckBox(c.title, box); // QCheckBox never interprets its text
        toggle->setObjectName(QStringLiteral("calendarToggle"));
        toggle->setProperty("calendarID", c.id);
        toggle->setChecked(chosen.contains(c.id));
        const QString id = c.id;
        connect(toggle, &QCheckBox::toggled, this, [this, id](bool on) {
            // The refresh runs whatever the commit's fate: the store reports its own failures.
            m_store.updateWorkspace([&](WorkspaceData &d) { d.calendarIDs = toggledChoice(d.calendarIDs, id, on); });
            refresh();
        });
        v->addWidget(toggle);
    }
    if (m_calendar.updated()) {
        QLabel *when = Kit::plainLabel(consultedLine(*m_calendar.updated()), Kit::TextStyle::caption, box);
        when->setObjectName(QStringLiteral("consultedAt"));
        v->addWidget(when);
    }
    QPushButton *off = Kit::button(QStringLiteral("Desligar consulta deste espaço"), QStringLiteral("calendarsOff"), box);
    off->setEnabled(!chosen.isEmpty());
    connect(off, &QPushButton::clicked, this, [this] {
        m_store.updateWorkspace([](WorkspaceData &d) { d.calendarIDs = QList<QString>{}; });
        refresh();
    });
    v->addWidget(off, 0, Qt::AlignLeft);
    return box;
}

QWidget *CalendarView::buildCell(const DayCell &cell)
{
    const Instant day = cell.day;
    return new DayCellWidget(
        cell, [this, day] { select(day); }, [this, day](const QString &text) { dropText(day, text); }, m_body);
}

QWidget *CalendarView::buildDetails(const QList<CalendarItem> &items)
{
    const WorkspaceData data = m_store.world().workspace();
    const Instant day = m_state.selectedDate;
    auto *box = new QWidget(m_body);
    box->setObjectName(QStringLiteral("dayDetails"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(12);
    QLabel *heading = Kit::plainLabel(detailsHeading(day), Kit::TextStyle::headline, box);
    heading->setObjectName(QStringLiteral("detailsHeading"));
    v->addWidget(heading);
    const QList<DetailRow> rows = detailRows(eventsOn(items, day), data);
    if (rows.isEmpty()) {
        QLabel *none = Kit::secondaryLabel(QStringLiteral("Sem compromissos neste dia."), Kit::TextStyle::body, box);
        none->setObjectName(QStringLiteral("noItems"));
        v->addWidget(none);
    }
    for (const DetailRow &r : rows) {
        QWidget *rowBox = panel(box, 8, QStringLiteral("detailRow"));
        auto *h = new QHBoxLayout(rowBox);
        h->setContentsMargins(12, 12, 12, 12);
        auto *text = new QVBoxLayout;
        text->setSpacing(4);
        QLabel *title = Kit::plainLabel(r.item.title, Kit::TextStyle::headline, rowBox);
        title->setObjectName(QStringLiteral("detailTitle"));
        text->addWidget(title);
        text->addWidget(Kit::plainLabel(r.times, Kit::TextStyle::caption, rowBox));
        text->addWidget(Kit::secondaryLabel(r.item.source, Kit::TextStyle::caption, rowBox));
        if (!r.relation.isEmpty()) {
            QLabel *rel = Kit::plainLabel(r.relation, Kit::TextStyle::caption, rowBox);
            rel->setObjectName(QStringLiteral("detailRelation"));
            Kit::setTextColor(rel, Kit::Color::accent);
            text->addWidget(rel);
        }
        if (r.overlap) {
            QLabel *warn = Kit::plainLabel(QStringLiteral("Sobreposição de horários"), Kit::TextStyle::caption, rowBox);
            warn->setObjectName(QStringLiteral("overlapWarning"));
            Kit::setTextColor(warn, Kit::Color::orange);
            text->addWidget(warn);
        }
        h->addLayout(text);
        h->addStretch();
        QPushButton *open = Kit::button(QStringLiteral("Abrir"), QStringLiteral("openItem"), rowBox);
        const CalendarItem item = r.item;
        connect(open, &QPushButton::clicked, this, [this, item] {
            if (item.local)
                openRecord(WorkspaceRecord(*item.local)); // the whole series, as stored
            else
                openExternal(item);
        });
        h->addWidget(open, 0, Qt::AlignVCenter);
        v->addWidget(rowBox);
    }
    for (const WorkTask &t : deadlines(data, day)) {
        QPushButton *due = Kit::button(QStringLiteral("Prazo · ") + t.title, QStringLiteral("deadlineRow"), box,
                                       QStringLiteral("flag"));
        due->setFlat(true);
        Kit::setTextColor(due, Kit::Color::orange);
        connect(due, &QPushButton::clicked, this, [this, t] { openRecord(WorkspaceRecord(t)); });
        v->addWidget(due, 0, Qt::AlignLeft);
    }
    return box;
}

QWidget *CalendarView::buildTasks()
{
    auto *box = new QWidget(m_body);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *toggle = new QToolButton(box);
    toggle->setObjectName(QStringLiteral("tasksDisclosure"));
    toggle->setText(QStringLiteral("Tarefas para reservar tempo"));
    toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toggle->setArrowType(m_tasksOpen ? Qt::DownArrow : Qt::RightArrow);
    toggle->setCheckable(true);
    toggle->setChecked(m_tasksOpen);
    toggle->setAutoRaise(true);
    connect(toggle, &QToolButton::toggled, this, [this](bool open) {
        m_tasksOpen = open;
        scheduleRebuild();
    });
    v->addWidget(toggle, 0, Qt::AlignLeft);
    if (m_tasksOpen)
        for (const WorkTask &t : schedulableTasks(m_store.world().workspace()))
            v->addWidget(new TaskRow(t, box));
    return box;
}
