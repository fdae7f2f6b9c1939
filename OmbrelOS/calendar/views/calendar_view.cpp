#include "calendar/views/calendar_view.h"

#include "calendar/services/bridge.h"
#include "calendar/views/event_editor.h"
#include "editor/views/workspace_editor.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDrag>
#include <QDragEnterEvent>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTextLayout>
#include <QVBoxLayout>

using namespace CalendarScreen;

namespace {

QColor faded(QColor c, double alpha)
{
    c.setAlphaF(alpha);
    return c;
}

// Plain text in a few lines at most (0: as many as it takes), wrapped at
// word boundaries, or inside a word longer than the line; the last line
// allowed is elided when the text goes on. It takes the width it is given
// and never widens its container: one long title cannot push a grid or a
// button off the screen. Assistive tools read the whole text.
class LinesLabel : public QLabel {
public:
    LinesLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent)
        : QLabel(parent), m_maxLines(maxLines)
    {
        setTextFormat(Qt::PlainText);
        setText(text);
        setFont(font);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        const QMargins m = contentsMargins();
        const int w = std::min(fm.horizontalAdvance(text()) + 1, 60 * fm.averageCharWidth()) + m.left() + m.right();
        return {w, heightForWidth(w)};
    }
    QSize minimumSizeHint() const override
    {
        const QMargins m = contentsMargins();
        return {m.left() + m.right(), QFontMetrics(font()).height() + m.top() + m.bottom()};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const QMargins m = contentsMargins();
        const QFontMetrics fm(font());
        const qsizetype n = std::max<qsizetype>(1, lines(width - m.left() - m.right()).size());
        return int(n - 1) * fm.lineSpacing() + fm.height() + m.top() + m.bottom();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRect area = contentsRect();
        const QFontMetrics fm(font());
        const QStringList shown = lines(area.width());
        // Centred across any height beyond the text's.
        const int used = shown.isEmpty() ? 0 : int(shown.size() - 1) * fm.lineSpacing() + fm.height();
        int y = area.top() + std::max(0, (area.height() - used) / 2);
        for (const QString &line : shown) {
            p.drawText(QRect(area.left(), y, area.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += fm.lineSpacing();
        }
    }

private:
    QStringList lines(int width) const
    {
        QStringList out;
        if (width <= 0)
            return out;
        const QString all = QString(text()).replace(QLatin1Char('\n'), QLatin1Char(' '));
        QTextLayout layout(all, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            if (m_maxLines > 0 && out.size() == m_maxLines - 1) {
                // The last line allowed takes the rest of the text, cut off.
                out << QFontMetrics(font()).elidedText(all.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
                break;
            }
            out << all.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
        return out;
    }

    int m_maxLines;
};

// A button whose face is what its layout holds: no frame of its own, a
// pointing hand, and a lime ring while it has the keyboard focus. Return
// presses it like Space.
class FaceButton : public QAbstractButton {
public:
    explicit FaceButton(QWidget *parent) : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintFace(p, shape());
        if (hasFocus())
            p.strokePath(shape(), QPen(Kit::color(Kit::Color::accent), 1.5));
    }
    virtual void paintFace(QPainter &, const QPainterPath &) {}
    QPainterPath shape() const
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 8, 8);
        return path;
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            click();
        else
            QAbstractButton::keyPressEvent(event);
    }
};

// One day of the week or month grid, a button that selects its day: paints
// its own background and border, moves the keyboard to the next day with
// the arrows and takes dropped task ids. Every cell asks for the same width,
// so the seven columns share the row equally whatever the titles.
class DayCellButton final : public FaceButton {
public:
    DayCellButton(const DayCell &cell, QWidget *parent) : FaceButton(parent), m_cell(cell)
    {
        setObjectName(QStringLiteral("dayCell"));
        setProperty("day", Days::localDate(cell.day));
        setAcceptDrops(true);
        setMinimumSize(equalWidth, cell.week ? 210 : 88);
        auto *stack = new QVBoxLayout(this);
        stack->setContentsMargins(9, 9, 9, 9);
        stack->setSpacing(5);
        QStringList said; // what the cell shows, for assistive tools
        const double opacity = cell.outside ? 0.55 : 1.0;
        auto tint = [opacity](QWidget *w, QColor c) { Kit::setTextColor(w, faded(c, c.alphaF() * opacity)); };

        QFont bold = Kit::font(Kit::TextStyle::caption);
        bold.setBold(true);
        auto *label = new LinesLabel(cell.label, bold, 1, this);
        label->setObjectName(QStringLiteral("dayLabel"));
        tint(label, Kit::color(cell.today     ? Kit::Color::accent
                               : cell.outside ? Kit::Color::secondary
                               : cell.weekend ? Kit::Color::orange
                                              : Kit::Color::text));
        stack->addWidget(label);

        QFont small = label->font();
        small.setBold(false);
        for (const CalendarItem &item : cell.shown) {
            auto *entry = new QVBoxLayout;
            entry->setSpacing(2);
            if (cell.week) {
                QFont f = small;
                f.setPixelSize(9);
                auto *time = new LinesLabel(cellTime(item), f, 1, this);
                tint(time, Kit::color(Kit::Color::secondary));
                entry->addWidget(time);
            }
            QFont f = small;
            f.setPixelSize(10);
            // Cut to two lines in a week, one in a month.
            auto *title = new LinesLabel(item.title, f, cell.week ? 2 : 1, this);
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
            QLabel *due = Kit::plainLabel(QStringLiteral("%1 prazos").arg(cell.openDeadlines), Kit::TextStyle::caption, this);
            due->setObjectName(QStringLiteral("cellDeadlines"));
            tint(due, Kit::color(Kit::Color::orange));
            stack->addWidget(due);
            said << due->text();
        }
        stack->addStretch();
        setAccessibleName(detailsHeading(cell.day));
        setAccessibleDescription(said.join(QStringLiteral(", ")));
    }

    Instant day() const { return m_cell.day; }
    // The arrows: -1 and +1 a day, -7 and +7 a week.
    std::function<void(int)> onMove;
    std::function<void(const QString &)> onDrop;

    QSize sizeHint() const override { return {equalWidth, FaceButton::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {equalWidth, FaceButton::minimumSizeHint().height()}; }

protected:
    void paintFace(QPainter &p, const QPainterPath &shape) override
    {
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
    void keyPressEvent(QKeyEvent *event) override
    {
        static const QHash<int, int> steps{{Qt::Key_Left, -1}, {Qt::Key_Right, 1}, {Qt::Key_Up, -7}, {Qt::Key_Down, 7}};
        if (const auto step = steps.constFind(event->key()); step != steps.cend() && onMove)
            onMove(*step);
        else
            FaceButton::keyPressEvent(event);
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
        if (onDrop)
            onDrop(event->mimeData()->text());
    }

private:
    // Small enough for seven columns in the narrowest window.
    static constexpr int equalWidth = 40;
    DayCell m_cell;
};

// A deadline of the selected day: the flag and "Prazo · " and the title,
// in orange, wrapped; opens the task.
class DeadlineButton final : public FaceButton {
public:
    DeadlineButton(const WorkTask &task, QWidget *parent) : FaceButton(parent)
    {
        const QString text = QStringLiteral("Prazo · ") + task.title;
        Kit::name(this, QStringLiteral("deadlineRow"), text);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(4, 4, 4, 4);
        row->setSpacing(6);
        const QColor orange = Kit::color(Kit::Color::orange);
        auto *flag = new QLabel(this);
        flag->setPixmap(Kit::symbolIcon(QStringLiteral("flag"), 16, orange).pixmap(16, 16));
        row->addWidget(flag, 0, Qt::AlignTop);
        auto *label = new LinesLabel(text, Kit::font(Kit::TextStyle::body), 0, this);
        Kit::setTextColor(label, orange);
        row->addWidget(label, 1);
    }
};

// A task of the list: dragging it carries the task's id as text.
class TaskRow final : public LinesLabel {
public:
    TaskRow(const WorkTask &task, QWidget *parent)
        : LinesLabel(task.title, Kit::font(Kit::TextStyle::body), 0, parent), m_id(task.id)
    {
        setObjectName(QStringLiteral("taskRow"));
        setContentsMargins(8, 8, 8, 8);
        setCursor(Qt::OpenHandCursor);
    }
    static QMimeData *payload(const QUuid &id)
    {
        auto *mime = new QMimeData;
        mime->setText(dragText(id));
        return mime;
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(rect()), 6, 6);
            p.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.04f));
        }
        LinesLabel::paintEvent(event);
    }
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
        m_cells.clear();
        for (int i = 0; i < days.size(); ++i)
            grid->addWidget(buildCell(dayCell(m_state, items, data, days[i], now), i), i / 7, i % 7);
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
    // In a narrow window a week's title takes two lines rather than push
    // the view's controls away.
    auto *title = new LinesLabel(m_state.periodTitle(), Kit::font(Kit::TextStyle::boldTitle2), 2, row);
    title->setObjectName(QStringLiteral("periodTitle"));
    h->addWidget(back);
    h->addWidget(today);
    h->addWidget(next);
    h->addWidget(title, 1);

    QList<Kit::Segmented::Segment> segments;
    for (const QString &mode : modes())
        segments.append({mode, QStringLiteral("mode") + mode});
    auto *picker = new Kit::Segmented(QStringLiteral("Vista"), QStringLiteral("modePicker"), segments, row);
    picker->setFixedWidth(220);
    picker->setCurrent(int(modes().indexOf(m_state.mode)));
    connect(picker, &Kit::Segmented::chosen, this, [this](int i) { setMode(modes().value(i)); });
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
        auto *toggle = new Kit::Switch(c.title, QStringLiteral("calendarToggle"), box);
        toggle->setProperty("calendarID", c.id);
        const QString id = c.id;
        toggle->bind([this, id] { return ids().contains(id); }, [this, id](bool on) {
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

QWidget *CalendarView::buildCell(const DayCell &cell, int index)
{
    const Instant day = cell.day;
    auto *button = new DayCellButton(cell, m_body);
    connect(button, &QAbstractButton::clicked, this, [this, day] { select(day); });
    button->onDrop = [this, day](const QString &text) { dropText(day, text); };
    button->onMove = [this, index](int step) {
        // The keyboard goes to another day of the grid; choosing it is Space or Return.
        if (QWidget *next = m_cells.value(index + step))
            next->setFocus(Qt::OtherFocusReason);
    };
    m_cells.append(button);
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
        // The texts wrap, so that "Abrir" stays in reach whatever their length.
        auto *text = new QVBoxLayout;
        text->setSpacing(4);
        auto *title = new LinesLabel(r.item.title, Kit::font(Kit::TextStyle::headline), 0, rowBox);
        title->setObjectName(QStringLiteral("detailTitle"));
        text->addWidget(title);
        text->addWidget(Kit::plainLabel(r.times, Kit::TextStyle::caption, rowBox));
        auto *source = new LinesLabel(r.item.source, Kit::font(Kit::TextStyle::caption), 0, rowBox);
        Kit::setTextColor(source, Kit::Color::secondary);
        text->addWidget(source);
        if (!r.relation.isEmpty()) {
            auto *rel = new LinesLabel(r.relation, Kit::font(Kit::TextStyle::caption), 0, rowBox);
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
        h->addLayout(text, 1);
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
        auto *due = new DeadlineButton(t, box);
        connect(due, &QAbstractButton::clicked, this, [this, t] { openRecord(WorkspaceRecord(t)); });
        v->addWidget(due);
    }
    return box;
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
        for (const WorkTask &t : schedulableTasks(m_store.world().workspace()))
            v->addWidget(new TaskRow(t, box));
    return box;
}
