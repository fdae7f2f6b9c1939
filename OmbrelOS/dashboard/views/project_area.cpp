/*
 * Shows the active space's projects as cards in a list that makes them as it scrolls, under the
 * template panel and the archive switch. A change of the world, the calendars, the search, the
 * switch or a fold asks for a rebuild, which picks the projects to show and drops this area's
 * summaries. For each card needed, cardOf() turns a project and its summary into a plain Card,
 * cardHeight() works out its height without widgets, and card() builds the widgets. These three go
 * together: what card() draws must be held in Card and counted in cardHeight().
 */
#include "dashboard/views/project_area.h"

#include "calendar/services/bridge.h"
#include "core/date_text.h"
#include "core/hashing.h"
#include "core/identity.h"
#include "core/text.h"
#include "dashboard/projects.h"
#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "office/palette.h"
#include "records/templates.h"
#include "dashboard/views/template_view.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/lines_label.h"
#include "ui/priority_badge.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace {

// The palette's colour as a QColor, shared by the space's caption and the progress bar.
QColor lime()
{
    const Palette::Rgb c = Palette::color(QStringLiteral("Lima"));
    return Kit::rgb({c.r, c.g, c.b});
}

// A card's parts one under the other: the room between them; a task's or an
// appointment's row, indented under its fold.
constexpr int kCardSpacing = 12;
// Only cardHeight() counts with this margin and the spacing above. card() leaves both to
// DashboardCard's defaults, so the numbers here must stay equal to those.
constexpr int kCardMargin = 18;
// From here down the values serve both the drawing and cardHeight(), so a change to one reaches
// both.
constexpr int kCaptionSpacing = 6;
constexpr int kCaptionLines = 2;
constexpr int kLineIndent = 18;
constexpr int kLinePadding = 4;
constexpr int kProgressHeight = 6;

// A symbol and a caption side by side, in `color`.
QWidget *captionLine(const QString &symbol, const QString &text, const QColor &color, const QString &objectName,
                     QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(kCaptionSpacing);
    // A client's or a space's legal name may be long: two lines, then "…".
    auto *label = new Kit::LinesLabel(text, Kit::font(Kit::TextStyle::caption), kCaptionLines, row);
    label->setObjectName(objectName + QStringLiteral("Text"));
    Kit::setTextColor(label, color);
    auto *icon = new QLabel(row);
    // The symbol is a square as high as a line of the caption. cardHeight() takes the same size
    // off the width left for the text.
    const int size = label->fontMetrics().height();
    icon->setPixmap(Kit::symbolIcon(symbol, size, color).pixmap(size, size));
    // Kept at the top, so that the symbol stays beside the first line when the text takes two.
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    return row;
}


} // namespace

// Everything a project's card shows, so that a card is made again only
// when it changes. Its actions look their records up when pressed.
struct ProjectArea::TaskLine {
    // Just what a task's row shows, and the id its press needs. A field added to the row belongs
    // here too, or a change to it would leave the card equal to the old one.
    QUuid id;
    QString title;
    WorkStatus status = WorkStatus::todo;
    WorkPriority priority = WorkPriority::normal;
    bool operator==(const TaskLine &) const = default;
};

// The text already joins the title and the start, so an appointment that moves to another hour
// makes the card differ.
struct ProjectArea::AppointmentLine {
    QString id; // the occurrence's, as the calendar gives it
    QString text;
    bool operator==(const AppointmentLine &) const = default;
};

// cardOf() fills this by position, not by name: a field added or moved here must be added or moved
// there in the same order.
struct ProjectArea::Card {
    // Being part of the comparison, it makes a project that changes place a different card, whose
    // object name then carries the new number.
    int index = 0; // its place in the list, which names it
    QUuid id;
    QString title;
    QString detail;
    bool archived = false;
    // No value means no client line at all, in the card and in its height.
    std::optional<QString> client;
    QString space;
    int done = 0;
    QString progress;
    int total = 0;          // its tasks
    QList<TaskLine> tasks;  // while they are open
    bool tasksOpen = false;
    QString appointmentsTitle;
    QList<AppointmentLine> appointments;
    bool appointmentsOpen = false;
    int attachments = 0;
    int entries = 0;
    bool operator==(const Card &) const = default;
    // Cards that compare equal must hash equal, so nothing may go in here that operator== leaves
    // out. A missing client and an empty one hash alike, which is allowed: the comparison still
    // tells them apart.
    friend size_t qHash(const Card &c, size_t seed)
    {
        seed = Hashing::parts(seed, c.index, c.id, c.title, c.detail, c.archived, c.client.value_or(QString()),
                              c.space, c.done, c.total, c.progress, c.tasksOpen, c.appointmentsTitle,
                              c.appointmentsOpen, c.attachments, c.entries);
        for (const auto &t : c.tasks)
            seed = Hashing::parts(seed, t.id, t.title, int(t.status), int(t.priority));
        for (const auto &a : c.appointments)
            seed = Hashing::parts(seed, a.id, a.text);
        return seed;
    }
};

namespace {
// One source for the button and for its measure in cardHeight(), as the two words differ in width
// and the title gets what is left.
QString archiveText(bool archived) { return archived ? QStringLiteral("Repor") : QStringLiteral("Arquivar"); }

} // namespace

ProjectArea::ProjectArea(const Services &services, QWidget *parent)
    : QWidget(parent), m_services(services), m_frame(DashboardView::enclosing(parent)),
      m_templates(new TemplateView(services.store, this)), m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("projectArea"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    // The template panel keeps its choices across every redraw of the cards.
    m_column->addWidget(m_templates);
    auto *toggle = new Kit::Switch(QStringLiteral("Arquivo de projetos"), QStringLiteral("projectArchiveSwitch"), this);
    // The switch keeps no state of its own here: it reads archived() and writes through
    // setArchived().
    toggle->bind([this] { return archived(); }, [this](bool on) { setArchived(on); });
    m_column->addWidget(toggle, 0, Qt::AlignLeft);
    // Cards made later, as the list scrolls, show the projects of the last
    // rebuild. A card sums up its project's records on its own, so only the
    // cards made (those scrolled to) are summed up.
    m_cards = new Kit::LazyRows(
        QStringLiteral("projectCards"), 16, 260, [this](qsizetype i) { return cardOf(m_shown.at(i), int(i)); },
        [this](const Card &c, QWidget *parent) { return card(c, parent); }, &ProjectArea::cardHeight, this);
    m_column->addWidget(m_cards);
    connect(&m_services.store, &Store::worldChanged, this, &ProjectArea::rebuildSoon);
    connect(&m_services.calendar, &CalendarBridge::changed, this, &ProjectArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &ProjectArea::rebuildSoon);
    // Comes last because it needs m_cards in place: it shows or hides the list and hands it the
    // projects.
    rebuild();
}

// Inside a command centre the switch lives in the frame, so it outlasts this area when the section
// is made again. Outside one the area's own m_archived serves.
bool ProjectArea::archived() const { return m_frame ? m_frame->archived : m_archived; }

void ProjectArea::setArchived(bool on)
{
    if (m_frame)
        m_frame->archived = on;
    else
        m_archived = on;
    rebuildSoon();
}

QString ProjectArea::query() const { return m_frame ? m_frame->query() : QString(); }

void ProjectArea::rebuildSoon() { m_soon.request(); }

// The order matters. m_shown is what the list's callback indexes, and the old summaries must be
// gone before setRecords(), since cards made from then on ask for new ones.
void ProjectArea::rebuild()
{
    const WorkspaceData space = m_services.store.world().workspace();
    // The empty state is there only while the space has no project at all.
    if (space.projects.isEmpty() && !m_empty) {
        m_empty = DashboardKit::empty(QStringLiteral("O primeiro projeto começa aqui"),
                                      QStringLiteral("Agrupa tarefas por cliente, produção, disciplina ou evento."), this);
        // Put right above the hidden list, so it takes the place the cards will have.
        m_column->insertWidget(m_column->indexOf(m_cards), m_empty);
    } else if (!space.projects.isEmpty() && m_empty) {
        delete m_empty;
    }
    // This list may be empty while the space has projects, by the search or the archive switch.
    // The list is then hidden and the empty state stays away.
    m_shown = Dashboard::visibleProjects(space, archived(), query());
    // Taken again for the world as it is now.
    m_summaries.reset();
    m_spaceTasks.clear();
    m_cards->setVisible(!m_shown.isEmpty());
    m_cards->setRecords(m_shown);
}

// There are two steps. The area's own m_summaries answers until a rebuild clears it or the day
// changes; then the shared copy is tried, and made anew only if the world, the calendars or the
// day differ. Say it was made at world 7 and calendars 3: a fold opened leaves both as they are
// and it is reused, while a saved task that moves the world to 8 has it made again. `tasks` asks
// for the project's tasks themselves.
Dashboard::ProjectSummary ProjectArea::summary(const WorkProject &project, bool tasks)
{
    // Every project's, in one pass, kept until the world or the calendars
    // change (a rebuild) or the day does (the coming days with it); and
    // kept beyond the area, for the section opened again over the same
    // world, calendars and day. (Every store's revision and every bridge's
    // is its own, so one world's are never taken for another's.)
    struct Kept {
        quint64 world = 0, events = 0;
        QDate day;
        std::shared_ptr<const Dashboard::ProjectSummaries> summaries;
    };
    // One copy for all project areas, without a lock, so this must stay on the interface's thread.
    // An area holds its summaries by shared pointer and keeps them even when another area replaces
    // this copy.
    static Kept kept;
    const Instant now = m_services.clock.now();
    const QDate today = Days::localDate(now);
    // The day is checked at each call, so a card made after midnight gets the new day's
    // appointments without a rebuild.
    if (!m_summaries || m_summariesDay != today) {
        const WorkspaceData space = m_services.store.world().workspace();
        const Kept current{m_services.store.revision(), m_services.calendar.itemsRevision(), today, nullptr};
        if (!kept.summaries || kept.world != current.world || kept.events != current.events || kept.day != today) {
            // Takes over the new key with no summaries yet, which lets go of the old ones before
            // the next line makes their successors.
            kept = current;
            kept.summaries = std::make_shared<const Dashboard::ProjectSummaries>(space, m_services.calendar.items(), now);
        }
        m_summaries = kept.summaries;
        // The summaries are given the tasks at each call, so the list is taken here, at the same
        // moment as they are, and the two must be renewed together.
        m_spaceTasks = space.tasks;
        m_summariesDay = today;
    }
    return m_summaries->of(project, m_spaceTasks, tasks);
}

ProjectArea::Card ProjectArea::cardOf(const WorkProject &project, int index)
{
    // The tasks themselves only where they show: a closed card counts them.
    const bool tasksOpen = m_tasksOpen.contains(project.id);
    // Whether the fold is open is read from the area's set, not from a widget, since the card may
    // not exist yet.
    const Dashboard::ProjectSummary s = summary(project, tasksOpen);
    // The two empty lists hold the places of the tasks and appointments, which are filled in
    // below.
    Card c{index,
           project.id,
           project.title,
           project.detail,
           project.archived,
           s.client,
           m_services.store.world().spaceName,
           s.done,
           s.progress(),
           s.total,
           {},
           tasksOpen,
           s.appointmentsTitle(),
           {},
           m_appointmentsOpen.contains(project.id),
           s.attachments,
           s.entries};
    for (const WorkTask &t : s.tasks)
        c.tasks.append({t.id, t.title, t.status, t.priority});
    // Taken with the fold open or closed; whether they are drawn and measured is decided by
    // appointmentsOpen.
    for (const CalendarItem &item : s.appointments)
        c.appointments.append({item.id, item.title + QStringLiteral(" · ") + Text::abbreviatedDateTime(item.start)});
    return c;
}

// Follows card() part by part, under the same conditions, and adds up the heights. Each widget or
// layout that card() puts in the column is one entry in `parts`, because the spacing is counted
// from their number.
int ProjectArea::cardHeight(const Card &c, const Kit::Ruler &ruler)
{
    const int inner = ruler.width() - 2 * kCardMargin;
    QList<int> parts;
    // The title beside its buttons.
    const QSize edit = ruler.button(QStringLiteral("Editar"));
    const QSize archive = ruler.button(archiveText(c.archived));
    // The title wraps in what the two buttons and the gaps leave of the row, so a longer button
    // text can make the card higher.
    const int title = ruler.rest(inner, {}, Kit::Ruler::spacing(), {edit.width(), archive.width()});
    // The row is as high as its tallest member: a title of one line may be lower than the buttons.
    parts << std::max({ruler.wrapped(c.title, Kit::TextStyle::boldTitle2, title), edit.height(), archive.height()});
    // Whose it is and where it lives, each beside its symbol.
    const QFont caption = Kit::font(Kit::TextStyle::caption);
    // The same size captionLine() gives its symbol. With 400 px inside and a symbol of 16, the
    // text has 400 - 16 - 6 = 378 px for its two lines at most.
    const int symbol = ruler.metrics(Kit::TextStyle::caption).height();
    const auto captionLine = [&](const QString &text) {
        return std::max(symbol, ruler.lines(text, caption, kCaptionLines, inner - symbol - kCaptionSpacing));
    };
    if (c.client)
        parts << captionLine(*c.client);
    parts << captionLine(QStringLiteral("Campus · ") + c.space);
    if (!c.detail.isEmpty())
        parts << ruler.wrapped(c.detail, Kit::TextStyle::body, inner);
    parts << kProgressHeight << ruler.line(c.progress, Kit::TextStyle::caption).height();
    // Each fold, and the rows it shows open.
    const int fold = ruler.control(QStringLiteral("projectFold"), [] {
                              return new Kit::Disclosure(QStringLiteral("Tarefas associadas"), QString());
                          }).height();
    // One sample fold gives the height for both, the appointments' one too, though its title
    // differs.
    parts << fold;
    if (c.tasksOpen)
        for (const TaskLine &t : c.tasks) {
            // The padding counts twice, above and below. With a title 17 px high, a status of 13
            // and a pill of 18, the row asks for 8 + 18 = 26 px.
            parts << ruler.faceRow(
                2 * kLinePadding + std::max({ruler.line(t.title, Kit::TextStyle::body).height(),
                                             ruler.line(WorkStatuses::label(t.status), Kit::TextStyle::caption).height(),
                                             PriorityBadge::pillSize(t.priority).height()}));
        }
    parts << fold;
    if (c.appointmentsOpen)
        for (const AppointmentLine &a : c.appointments)
            parts << ruler.faceRow(2 * kLinePadding + ruler.line(a.text, Kit::TextStyle::body).height());
    // Its files and entries, and the two buttons under them.
    if (c.attachments > 0)
        parts << ruler.line(Dashboard::attachmentsLine(c.attachments), Kit::TextStyle::caption).height();
    if (c.entries > 0)
        parts << ruler.line(Dashboard::entriesLine(c.entries), Kit::TextStyle::caption).height();
    // Two entries, not one, as the buttons stand one under the other.
    parts << ruler.button(QStringLiteral("Guardar como modelo")).height()
          << ruler.button(QStringLiteral("Adicionar tarefa")).height();
    // The gaps are one fewer than the parts. A card with no client, detail, files or entries and
    // both folds closed has 8 parts, so 2 * 18 + 12 * 7 = 120 px come on top of the parts' own
    // heights.
    int height = 2 * kCardMargin + kCardSpacing * int(parts.size() - 1);
    for (int part : std::as_const(parts))
        height += part;
    return height;
}

// Builds the widgets from the Card alone, top to bottom in the order cardHeight() counts them. The
// folds' descriptions are set after the two steps that make the folds, since they are found by
// searching the card.
QWidget *ProjectArea::card(const Card &c, QWidget *parent)
{
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("projectCard:%1").arg(c.index));
    QVBoxLayout *column = card->column();
    cardHeader(column, card, c);
    cardCaptions(column, card, c);
    cardProgress(column, card, c);
    cardTasks(column, card, c);
    cardAppointments(column, card, c);
    // Every card folds its tasks and appointments under the same names.
    for (Kit::Disclosure *fold : card->findChildren<Kit::Disclosure *>())
        fold->setAccessibleDescription(c.title);
    cardFooter(column, card, c);
    return card;
}

// The title, then editing and archiving the project.
void ProjectArea::cardHeader(QVBoxLayout *column, QWidget *card, const Card &c)
{
    auto *header = new QHBoxLayout;
    QLabel *title = Kit::plainLabel(c.title, Kit::TextStyle::boldTitle2, card);
    title->setObjectName(QStringLiteral("projectTitle"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    QPushButton *edit = Kit::button(QStringLiteral("Editar"), QStringLiteral("editProject"), card);
    edit->setAccessibleDescription(c.title);
    header->addWidget(edit);
    QPushButton *archive = Kit::button(archiveText(c.archived), QStringLiteral("archiveProject"), card);
    archive->setAccessibleDescription(c.title);
    header->addWidget(archive);
    column->addLayout(header);
    // Copied, because `c` is a reference that need not last until a button is pressed.
    const QUuid id = c.id;
    // The editor opens on the project as stored now, not as drawn. If it has been deleted
    // meanwhile, or there is no command centre, nothing opens.
    connect(edit, &QPushButton::clicked, this, [this, id] {
        const WorkspaceData d = m_services.store.world().workspace();
        if (const WorkProject *now = firstWithId(d.projects, id); now && m_frame)
            m_frame->openRecord(WorkspaceRecord(*now));
    });
    connect(archive, &QPushButton::clicked, this, [this, id] {
        m_services.store.updateWorkspace([&](WorkspaceData &d) {
            for (WorkProject &p : d.projects)
                if (p.id == id) {
                    // Turns round the value stored at that moment, whatever the button's text
                    // says. An id that is no longer there changes nothing.
                    p.archived = !p.archived;
                    return;
                }
        });
    });
}

// Whose it is, where it lives, and what it is about.
void ProjectArea::cardCaptions(QVBoxLayout *column, QWidget *card, const Card &c)
{
    // cardHeight() counts this line and the detail's under the same conditions; change them in
    // both places.
    if (c.client)
        column->addWidget(captionLine(QStringLiteral("person.crop.square"), *c.client, Kit::color(Kit::Color::text),
                                      QStringLiteral("projectClient"), card));
    column->addWidget(captionLine(QStringLiteral("building.2"), QStringLiteral("Campus · ") + c.space, lime(),
                                  QStringLiteral("projectSpace"), card));
    if (!c.detail.isEmpty()) {
        QLabel *detail = Kit::secondaryLabel(c.detail, Kit::TextStyle::body, card);
        detail->setObjectName(QStringLiteral("projectDetail"));
        detail->setWordWrap(true);
        column->addWidget(detail);
    }
}

// How many of its tasks are done.
void ProjectArea::cardProgress(QVBoxLayout *column, QWidget *card, const Card &c)
{
    auto *bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("projectProgressBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(kProgressHeight);
    // A QProgressBar whose range is 0 to 0 shows a busy animation. A project without tasks gets 0
    // to 1 with the value 0, an empty bar; one with 3 of 5 done gets 0 to 5 and is filled to 60%.
    bar->setRange(0, std::max<int>(1, c.total));
    bar->setValue(c.done);
    // The corner radius is half of kProgressHeight, which rounds the ends fully; a new height
    // needs a new radius.
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: rgba(255,255,255,28); }"
                                      "QProgressBar::chunk { border-radius: 3px; background: %1; }")
                           .arg(lime().name()));
    column->addWidget(bar);
    QLabel *progress = Kit::plainLabel(c.progress, Kit::TextStyle::caption, card);
    progress->setObjectName(QStringLiteral("projectProgress"));
    column->addWidget(progress);
}

// The tasks of the project, folded away unless asked for.
void ProjectArea::cardTasks(QVBoxLayout *column, QWidget *card, const Card &c)
{
    auto *tasksHeader = new Kit::Disclosure(QStringLiteral("Tarefas associadas"), QStringLiteral("projectTasks"), card);
    // The fold's state is kept in the area under the project's id, so it survives the card being
    // made again. Pressing the fold asks for a rebuild, and cardOf() then reads the set and adds
    // the rows.
    tasksHeader->keepIn(m_tasksOpen, c.id);
    column->addWidget(tasksHeader, 0, Qt::AlignLeft);
    connect(tasksHeader, &Kit::Disclosure::changed, this, &ProjectArea::rebuildSoon);
    if (c.tasksOpen)
        for (qsizetype i = 0; i < c.tasks.size(); ++i) {
            const TaskLine &t = c.tasks[i];
            // The title is handed over as well as drawn by the label inside, since the row's
            // contents are laid out over the button.
            QPushButton *row = Kit::RowButton::withFace(QStringLiteral("projectTask:%1").arg(i), t.title, card);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(kLineIndent, kLinePadding, 0, kLinePadding);
            line->addWidget(Kit::plainLabel(t.title, Kit::TextStyle::body, row), 1);
            line->addWidget(Kit::plainLabel(WorkStatuses::label(t.status), Kit::TextStyle::caption, row));
            line->addWidget(new PriorityBadge(t.priority, row));
            // A QPushButton takes its size from its own text and icon, not from a layout set on
            // it. Without this the row could be lower than its labels and its badge.
            row->setMinimumHeight(line->sizeHint().height());
            // The task's id is copied into the handler, as `t` points into the card's data. The
            // task is then looked up again, and one deleted since opens nothing.
            connect(row, &QPushButton::clicked, this, [this, id = t.id] {
                const WorkspaceData d = m_services.store.world().workspace();
                if (const WorkTask *now = firstWithId(d.tasks, id); now && m_frame)
                    m_frame->openRecord(WorkspaceRecord(*now));
            });
            column->addWidget(row);
        }
}

// Appointments of the coming 30 days, one row per occurrence.
void ProjectArea::cardAppointments(QVBoxLayout *column, QWidget *card, const Card &c)
{
    // The title comes from the summary and is part of the Card, so a change to it makes the card
    // again.
    auto *appointmentsHeader = new Kit::Disclosure(c.appointmentsTitle, QStringLiteral("projectAppointments"), card);
    appointmentsHeader->keepIn(m_appointmentsOpen, c.id);
    column->addWidget(appointmentsHeader, 0, Qt::AlignLeft);
    connect(appointmentsHeader, &Kit::Disclosure::changed, this, &ProjectArea::rebuildSoon);
    if (c.appointmentsOpen)
        for (qsizetype i = 0; i < c.appointments.size(); ++i) {
            const AppointmentLine &a = c.appointments[i];
            QPushButton *row = Kit::RowButton::withFace(QStringLiteral("projectAppointment:%1").arg(i), a.text, card);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(kLineIndent, kLinePadding, 0, kLinePadding);
            line->addWidget(Kit::plainLabel(a.text, Kit::TextStyle::body, row), 1);
            row->setMinimumHeight(line->sizeHint().height());
            // Both ids are needed: the project's to get its appointments again, and the
            // occurrence's to find the one pressed among them.
            connect(row, &QPushButton::clicked, this, [this, project = c.id, occurrence = a.id] {
                openAppointment(project, occurrence);
            });
            column->addWidget(row);
        }
}

// An appointment of a card, as the calendar has it now: a repeating one
// opens whole, not the occurrence, as it is stored.
void ProjectArea::openAppointment(const QUuid &projectID, const QString &occurrence)
{
    // Looked up among the projects shown, so a press does nothing once the project has left the
    // list.
    const WorkProject *project = firstWithId(m_shown, projectID);
    if (!m_frame || !project)
        return;
    for (const CalendarItem &item : summary(*project).appointments) {
        if (item.id != occurrence)
            continue;
        // An item with a local event belongs to the space and opens in the record editor, from the
        // stored event. Any other comes from a desktop calendar and goes to the event editor as it
        // is.
        if (item.local) {
            const WorkspaceData d = m_services.store.world().workspace();
            if (const WorkEvent *now = firstWithId(d.events, item.local->id))
                m_frame->openRecord(WorkspaceRecord(*now));
        } else {
            m_frame->openExternal(item);
        }
        // The occurrence has been found, so the search ends here even if its stored event was gone
        // and nothing opened.
        return;
    }
}

// Its files and finance entries, then saving it as a template and adding a task.
void ProjectArea::cardFooter(QVBoxLayout *column, QWidget *card, const Card &c)
{
    // A count of zero leaves the line out, here and in cardHeight(), so no gap is kept for it.
    if (c.attachments > 0) {
        QLabel *files = Kit::secondaryLabel(Dashboard::attachmentsLine(c.attachments), Kit::TextStyle::caption, card);
        files->setObjectName(QStringLiteral("projectAttachments"));
        column->addWidget(files);
    }
    if (c.entries > 0) {
        QLabel *entries = Kit::secondaryLabel(Dashboard::entriesLine(c.entries), Kit::TextStyle::caption, card);
        entries->setObjectName(QStringLiteral("projectEntries"));
        column->addWidget(entries);
    }
    QPushButton *save = Kit::button(QStringLiteral("Guardar como modelo"), QStringLiteral("saveAsTemplate"), card);
    save->setAccessibleDescription(c.title);
    column->addWidget(save, 0, Qt::AlignLeft);
    QPushButton *add = Kit::button(QStringLiteral("Adicionar tarefa"), QStringLiteral("addProjectTask"), card);
    add->setAccessibleDescription(c.title);
    column->addWidget(add, 0, Qt::AlignLeft);
    const QUuid id = c.id;
    connect(save, &QPushButton::clicked, this, [this, id] {
        const Instant now = m_services.clock.now();
        // Works on a copy of the workspace and puts it back whole at the end. If the project is
        // gone, the copy goes back as it was taken.
        m_services.store.commit([&](World &w) {
            WorkspaceData d = w.workspace();
            if (const WorkProject *project = firstWithId(d.projects, id)) {
                // `project` points into d.projects, and saveTemplate() is given `d` to change; the
                // copy keeps the project readable whatever happens to that list.
                const WorkProject saved = *project;
                Templates::saveTemplate(d, saved, now);
            }
            w.work = std::move(d);
        });
    });
    // The new task already carries this project's id when the editor opens. Outside a command
    // centre there is no editor, and the button does nothing.
    connect(add, &QPushButton::clicked, this, [this, id] {
        if (m_frame)
            m_frame->openRecord(WorkspaceRecord(Dashboard::newProjectTask(id)));
    });
}
