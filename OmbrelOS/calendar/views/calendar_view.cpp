#include "calendar/views/calendar_view.h"

#include "calendar/services/bridge.h"
#include "calendar/views/day_cells.h"
#include "core/hashing.h"
#include "shared/views/event_editor.h"
#include "shared/views/workspace_editor.h"
#include "records/task.h"
#include "ui/saving.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lazy_rows.h"
#include "ui/panel.h"
#include "world/store.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace CalendarScreen;

namespace {

// A row of the chosen day's list: an appointment or a deadline. The list is
// made anew with each rebuild, and what it lists never changes: a row's
// value is the appointment or the deadline itself.
struct DayRow {
    const DetailRow *appointment = nullptr;
    const WorkTask *deadline = nullptr;
    bool operator==(const DayRow &) const = default;
    // By what it shows: the rows of another day's list lie elsewhere.
    friend size_t qHash(const DayRow &r, size_t seed)
    {
        if (r.appointment)
            return Hashing::parts(seed, r.appointment->item.title, r.appointment->times, r.appointment->item.source,
                                  r.appointment->relation, r.appointment->overlap);
        return Hashing::parts(seed, 1, r.deadline->title);
    }
};

// A deadline of the selected day: the flag and "Prazo · " and the title,
// in orange, wrapped; opens the task.
constexpr int kDeadlinePadding = 4;
constexpr int kDeadlineSpacing = 6;
constexpr int kDeadlineFlag = 16;

QString deadlineText(const WorkTask &task) { return QStringLiteral("Prazo · ") + task.title; }

Kit::FaceButton *deadlineRow(const WorkTask &task, QWidget *parent)
{
    const QString text = deadlineText(task);
    auto *button = new Kit::FaceButton(QStringLiteral("deadlineRow"), text, parent);
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(kDeadlinePadding, kDeadlinePadding, kDeadlinePadding, kDeadlinePadding);
    row->setSpacing(kDeadlineSpacing);
    const QColor orange = Kit::color(Kit::Color::orange);
    auto *flag = new QLabel(button);
    const int side = Kit::textScaled(kDeadlineFlag);
    // The sharper picture is drawn only for a screen that shows it.
    flag->setPixmap(qApp->devicePixelRatio() == 1.0
                        ? Kit::symbolPixmap(QStringLiteral("flag"), side, orange)
                        : Kit::symbolIcon(QStringLiteral("flag"), side, orange).pixmap(side, side));
    row->addWidget(flag, 0, Qt::AlignTop);
    auto *label = new Kit::LinesLabel(text, Kit::font(Kit::TextStyle::body), 0, button);
    Kit::setTextColor(label, orange);
    row->addWidget(label, 1);
    return button;
}

// The header: the period's title beside the navigation and the view's
// controls while it shows whole there, in its lines and broken only
// between words; else on a line of its own above them, and where even the
// controls lack the room for one line (a narrow window, larger text), the
// view's controls on a line of their own under the navigation. However
// narrow the window or large the scale, the month keeps its year and the
// week its range, and the header is never wider than the agenda.
class PeriodHeader final : public QWidget {
public:
    PeriodHeader(Kit::LinesLabel *title, const QList<QWidget *> &before, const QList<QWidget *> &after,
                 QWidget *parent)
        : QWidget(parent), m_title(title), m_before(before), m_after(after)
    {
        m_column = new QVBoxLayout(this);
        m_column->setContentsMargins(0, 0, 0, 0);
        m_column->setSpacing(8);
        m_row = new QHBoxLayout;
        m_row->setSpacing(spacing);
        m_second = new QHBoxLayout;
        m_second->setSpacing(spacing);
        m_column->addLayout(m_row);
        m_column->addLayout(m_second);
        arrange(true, false);
    }

    // As narrow as its narrowest arrangement: the title above, the
    // navigation and the view's controls each on a line.
    QSize minimumSizeHint() const override
    {
        QSize least = QWidget::minimumSizeHint();
        least.setWidth(std::max({widthOf(m_before), widthOf(m_after), m_title->minimumSizeHint().width()}));
        return least;
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        const bool beside = fitsBeside(width());
        const bool split = !beside && widthOf(m_before + m_after) > width();
        if (beside != m_beside || split != m_split)
            arrange(beside, split);
    }

private:
    static constexpr int spacing = 6;

    static int widthOf(const QList<QWidget *> &controls)
    {
        int width = 0;
        for (QWidget *w : controls)
            width += QWidgetItem(w).sizeHint().width() + spacing;
        return std::max(0, width - spacing);
    }

    void arrange(bool beside, bool split)
    {
        m_beside = beside;
        m_split = split;
        for (QBoxLayout *row : {m_row, m_second})
            while (QLayoutItem *item = row->takeAt(0))
                delete item; // the widgets stay
        m_column->removeWidget(m_title);
        for (QWidget *w : std::as_const(m_before))
            m_row->addWidget(w);
        if (beside)
            m_row->addWidget(m_title, 1);
        else
            m_column->insertWidget(0, m_title);
        QHBoxLayout *rest = split ? m_second : m_row;
        if (!beside && !split)
            rest->addStretch(1);
        for (QWidget *w : std::as_const(m_after))
            rest->addWidget(w);
        if (split)
            rest->addStretch(1);
    }

    bool fitsBeside(int width) const
    {
        const int room = width - widthOf(m_before + m_after) - spacing;
        const QString text = m_title->text();
        const QFontMetrics metrics(m_title->font());
        for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (metrics.horizontalAdvance(word) > room)
                return false;
        return Kit::wrapLines(text, m_title->font(), room, m_title->maxLines()).join(QLatin1Char(' '))
               == text.simplified();
    }

    Kit::LinesLabel *m_title;
    QList<QWidget *> m_before, m_after;
    QVBoxLayout *m_column;
    QHBoxLayout *m_row, *m_second;
    bool m_beside = true, m_split = false;
};

Kit::Panel *panel(QWidget *parent, int radius, const QString &name)
{
    auto *box = new Kit::Panel(parent, radius);
    box->setObjectName(name);
    return box;
}

} // namespace

CalendarView::CalendarView(Store &store, CalendarBridge &calendar, const Clock &clock, bool configure, QWidget *parent)
    : QWidget(parent), m_store(store), m_calendar(calendar), m_clock(clock), m_configure(configure),
      m_state(clock.now())
{
    setObjectName(QStringLiteral("calendarView"));
    // No scrolling of its own: the section around it scrolls, and a second
    // scrolling box inside it would show the agenda through a slot.
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 20, 24, 24);
    m_column->setSpacing(16);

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
    // The calendars are fetched anew; the bridge says when what it holds
    // changed, and the agenda is made again then. Made as it is, it shows
    // again only to open its settings.
    m_calendar.refresh(ids(), m_state.date);
    if (m_settings != m_configure) {
        m_settings = m_configure;
        scheduleRebuild();
    }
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

// Clicks and drops come from widgets of the body: rebuild after they return.
void CalendarView::scheduleRebuild() { m_soon.request(); }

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
        // One group of days, named by the period, that a reader enters as
        // one Tab stop at the chosen day.
        Kit::nameGroup(gridBox, m_state.periodTitle());
        const Instant now = m_clock.now();
        bool chosenShown = false;
        const QList<DayCell> cells = dayCells(m_state, items, data, days, now);
        for (int i = 0; i < cells.size(); ++i) {
            chosenShown = chosenShown || cells[i].selected;
            grid->addWidget(buildCell(cells[i]), i / 7, i % 7);
        }
        // A grid without the chosen day is still reached by Tab, at its first.
        if (!chosenShown)
            grid->itemAt(0)->widget()->setFocusPolicy(Qt::StrongFocus);
        // Seven columns of one width: every cell asks for the same.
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
    QPushButton *back = Kit::button(QString(), QStringLiteral("previousPeriod"), nullptr, QStringLiteral("chevron.left"));
    back->setAccessibleName(QStringLiteral("Anterior"));
    connect(back, &QPushButton::clicked, this, [this] { shift(-1); });
    QPushButton *today = Kit::button(QStringLiteral("Hoje"), QStringLiteral("todayButton"));
    // Told apart from the command centre's section of the same name.
    today->setAccessibleDescription(QStringLiteral("Volta ao período de hoje"));
    connect(today, &QPushButton::clicked, this, [this] {
        m_state.today(m_clock.now());
        refresh();
    });
    QPushButton *next = Kit::button(QString(), QStringLiteral("nextPeriod"), nullptr, QStringLiteral("chevron.right"));
    next->setAccessibleName(QStringLiteral("Seguinte"));
    connect(next, &QPushButton::clicked, this, [this] { shift(1); });
    // Beside the controls a week's title may take two lines.
    auto *title = new Kit::LinesLabel(m_state.periodTitle(), Kit::font(Kit::TextStyle::boldTitle2), 2);
    title->setObjectName(QStringLiteral("periodTitle"));

    QList<Kit::Segmented::Segment> segments;
    for (const QString &mode : modes())
        segments.append({mode, QStringLiteral("mode") + mode});
    auto *picker = new Kit::Segmented(QStringLiteral("Vista"), QStringLiteral("modePicker"), segments);
    // As wide as drawn for a body of 14 pixels where the header has the
    // room, down to what its three words need where it has not.
    picker->setMinimumWidth(picker->sizeHint().width());
    picker->setMaximumWidth(Kit::textScaled(220));
    picker->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    picker->setCurrent(int(modes().indexOf(m_state.mode)));
    connect(picker, &Kit::Segmented::chosen, this, [this](int i) { setMode(modes().value(i)); });
    QPushButton *linked = Kit::button(QStringLiteral("Calendários ligados"), QStringLiteral("linkedCalendars"));
    connect(linked, &QPushButton::clicked, this, [this] {
        m_settings = !m_settings;
        scheduleRebuild();
    });
    return new PeriodHeader(title, {back, today, next}, {picker, linked}, m_body);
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
    // It stays enabled while the answer is awaited, so that the keyboard
    // comes back to it when the question over the window closes; a press
    // meanwhile asks nothing twice.
    connect(authorize, &QPushButton::clicked, this, [self = QPointer<CalendarView>(this)] {
        if (self->m_calendar.busy())
            return;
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
        auto *toggle = new Kit::Switch(c.title, QStringLiteral("calendarToggle"), box);
        toggle->setProperty("calendarID", c.id);
        const QString id = c.id;
        // The refresh runs whatever the change's fate, once the store is
        // done with it: the store reports its own failures.
        Kit::bindStored(
            toggle, m_store, [this, id] { return ids().contains(id); },
            [this, id](bool on) {
                return m_store.updateWorkspace([&](WorkspaceData &d) { d.calendarIDs = toggledChoice(d.calendarIDs, id, on); });
            },
            [this] { refresh(); });
        v->addWidget(toggle);
    }
    if (m_calendar.updated()) {
        QLabel *when = Kit::plainLabel(consultedLine(*m_calendar.updated()), Kit::TextStyle::caption, box);
        when->setObjectName(QStringLiteral("consultedAt"));
        v->addWidget(when);
    }
    // The files of the chosen calendars whose events are missing, and why.
    const QList<CalendarFileProblem> &problems = m_calendar.problems();
    if (!problems.isEmpty()) {
        QLabel *heading = Kit::plainLabel(fileProblemsHeading(problems.size()), Kit::TextStyle::caption, box);
        heading->setObjectName(QStringLiteral("calendarProblemsHeading"));
        heading->setWordWrap(true);
        Kit::setTextColor(heading, Kit::Color::orange);
        v->addWidget(heading);
        for (const CalendarFileProblem &p : problems.mid(0, fileProblemsListed)) {
            QLabel *line = Kit::plainLabel(fileProblemLine(p), Kit::TextStyle::caption, box);
            line->setObjectName(QStringLiteral("calendarFileProblem"));
            line->setWordWrap(true);
            v->addWidget(line);
        }
        if (problems.size() > fileProblemsListed) {
            QLabel *more = Kit::plainLabel(moreFileProblems(problems.size() - fileProblemsListed), Kit::TextStyle::caption, box);
            more->setObjectName(QStringLiteral("calendarFileProblem"));
            v->addWidget(more);
        }
    }
    QPushButton *off = Kit::button(QStringLiteral("Desligar consulta deste espaço"), QStringLiteral("calendarsOff"), box);
    off->setEnabled(!chosen.isEmpty());
    connect(off, &QPushButton::clicked, this, [this] {
        m_store.updateWorkspace([](WorkspaceData &d) { d.calendarIDs = QList<QString>{}; });
        m_store.whenWritten(this, [this](bool) { refresh(); });
    });
    v->addWidget(off, 0, Qt::AlignLeft);
    return box;
}

QWidget *CalendarView::buildCell(const DayCell &cell)
{
    const Instant day = cell.day;
    auto *button = new DayCellButton(cell, m_body);
    connect(button, &QAbstractButton::clicked, this, [this, day] { select(day); });
    button->onDrop = [this, day](const QString &text) { dropText(day, text); };
    // An arrow chooses the day beside, past the grid's edge too: the grid
    // then moves to the week or month that holds it. The rebuilt grid's one
    // Tab stop is that day, where the keyboard goes (Kit::freshBody).
    button->onMove = [this, day](int step) {
        if (m_state.choose(Days::addDays(day, step)))
            refresh();
        else
            scheduleRebuild();
    };
    return button;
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
    // The day's appointments, then its deadlines: rows made as they come
    // into view, however many tasks fall due that day.
    auto rows = std::make_shared<QList<DetailRow>>(detailRows(eventsOn(items, day), data));
    auto due = std::make_shared<QList<WorkTask>>(deadlines(data, day));
    if (rows->isEmpty()) {
        QLabel *none = Kit::secondaryLabel(QStringLiteral("Sem compromissos neste dia."), Kit::TextStyle::body, box);
        none->setObjectName(QStringLiteral("noItems"));
        v->addWidget(none);
    }
    auto *list = new Kit::LazyRows(
        QStringLiteral("dayDetailRows"), 12, 90,
        [rows, due](qsizetype i) {
            return i < rows->size() ? DayRow{&rows->at(i), nullptr} : DayRow{nullptr, &due->at(i - rows->size())};
        },
        [this](const DayRow &r, QWidget *parent) -> QWidget * {
            if (r.appointment)
                return detailRow(*r.appointment, parent);
            const WorkTask t = *r.deadline;
            Kit::FaceButton *button = deadlineRow(t, parent);
            connect(button, &QAbstractButton::clicked, this, [this, t] { openRecord(WorkspaceRecord(t)); });
            return button;
        },
        [](const DayRow &r, const Kit::Ruler &ruler) {
            return r.appointment ? detailRowHeight(*r.appointment, ruler) : deadlineRowHeight(*r.deadline, ruler);
        },
        box);
    QList<QString> keys;
    for (qsizetype i = 0; i < rows->size() + due->size(); ++i)
        keys.append(QString::number(i));
    list->setRows(keys);
    list->setVisible(list->count() > 0);
    v->addWidget(list);
    return box;
}

namespace {
constexpr int kDetailMargin = 12;
constexpr int kDetailSpacing = 4;
QString overlapText() { return QStringLiteral("Sobreposição de horários"); }
} // namespace

int CalendarView::detailRowHeight(const DetailRow &r, const Kit::Ruler &ruler)
{
    const QSize open = ruler.button(QStringLiteral("Abrir"));
    const QMargins margins(kDetailMargin, kDetailMargin, kDetailMargin, kDetailMargin);
    const int w = ruler.rest(margins, Kit::Ruler::spacing(), {open.width()});
    const QFont caption = Kit::font(Kit::TextStyle::caption);
    int text = ruler.lines(r.item.title, Kit::font(Kit::TextStyle::headline), 0, w) + kDetailSpacing +
               ruler.line(r.times, Kit::TextStyle::caption).height() + kDetailSpacing + ruler.lines(r.item.source, caption, 0, w);
    if (!r.relation.isEmpty())
        text += kDetailSpacing + ruler.lines(r.relation, caption, 0, w);
    if (r.overlap)
        text += kDetailSpacing + ruler.line(overlapText(), Kit::TextStyle::caption).height();
    return 2 * kDetailMargin + std::max(text, open.height());
}

int CalendarView::deadlineRowHeight(const WorkTask &task, const Kit::Ruler &ruler)
{
    const int side = Kit::textScaled(kDeadlineFlag);
    const int text = ruler.lines(deadlineText(task), Kit::font(Kit::TextStyle::body), 0,
                                 ruler.width() - 2 * kDeadlinePadding - side - kDeadlineSpacing);
    return 2 * kDeadlinePadding + std::max(side, text);
}

// One appointment of the chosen day: its title, times, source, what it
// relates to, an overlap, and "Abrir".
QWidget *CalendarView::detailRow(const DetailRow &r, QWidget *parent)
{
    QWidget *rowBox = panel(parent, 8, QStringLiteral("detailRow"));
    auto *h = new QHBoxLayout(rowBox);
    h->setContentsMargins(kDetailMargin, kDetailMargin, kDetailMargin, kDetailMargin);
    // The texts wrap, so that "Abrir" stays in reach whatever their length.
    auto *text = new QVBoxLayout;
    text->setSpacing(kDetailSpacing);
    auto *title = new Kit::LinesLabel(r.item.title, Kit::font(Kit::TextStyle::headline), 0, rowBox);
    title->setObjectName(QStringLiteral("detailTitle"));
    text->addWidget(title);
    text->addWidget(Kit::plainLabel(r.times, Kit::TextStyle::caption, rowBox));
    auto *source = new Kit::LinesLabel(r.item.source, Kit::font(Kit::TextStyle::caption), 0, rowBox);
    Kit::setTextColor(source, Kit::Color::secondary);
    text->addWidget(source);
    if (!r.relation.isEmpty()) {
        auto *rel = new Kit::LinesLabel(r.relation, Kit::font(Kit::TextStyle::caption), 0, rowBox);
        rel->setObjectName(QStringLiteral("detailRelation"));
        Kit::setTextColor(rel, Kit::Color::accent);
        text->addWidget(rel);
    }
    if (r.overlap) {
        QLabel *warn = Kit::plainLabel(overlapText(), Kit::TextStyle::caption, rowBox);
        warn->setObjectName(QStringLiteral("overlapWarning"));
        Kit::setTextColor(warn, Kit::Color::orange);
        text->addWidget(warn);
    }
    h->addLayout(text, 1);
    QPushButton *open = Kit::button(QStringLiteral("Abrir"), QStringLiteral("openItem"), rowBox);
    // Each "Abrir" is told apart by the row it opens.
    open->setAccessibleDescription(detailSummary(r));
    const CalendarItem item = r.item;
    connect(open, &QPushButton::clicked, this, [this, item] {
        if (item.local)
            openRecord(WorkspaceRecord(*item.local)); // the whole series, as stored
        else
            openExternal(item);
    });
    h->addWidget(open, 0, Qt::AlignVCenter);
    return rowBox;
}

QWidget *CalendarView::buildTasks()
{
    auto *box = new QWidget(m_body);
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(6);
    auto *toggle = new Kit::Disclosure(QStringLiteral("Tarefas para reservar tempo"), QStringLiteral("tasksDisclosure"), box);
    toggle->keepIn(m_tasksOpen);
    connect(toggle, &Kit::Disclosure::changed, this, &CalendarView::scheduleRebuild);
    v->addWidget(toggle, 0, Qt::AlignLeft);
    if (m_tasksOpen)
        for (const WorkTask &t : schedulableTasks(m_store.world().workspace())) {
            auto *row = new TaskRow(t, box);
            // What a drop on the chosen day does, without a mouse.
            row->onBook = [this, id = t.id] { dropText(m_state.selectedDate, dragText(id)); };
            v->addWidget(row);
        }
    return box;
}
