#include "dashboard/views/project_area.h"

#include "calendar/services/bridge.h"
#include "core/date_text.h"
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

QColor lime()
{
    const Palette::Rgb c = Palette::color(QStringLiteral("Lima"));
    return Kit::rgb({c.r, c.g, c.b});
}

// A symbol and a caption side by side, in `color`.
QWidget *captionLine(const QString &symbol, const QString &text, const QColor &color, const QString &objectName,
                     QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // A client's or a space's legal name may be long: two lines, then "…".
    auto *label = new Kit::LinesLabel(text, Kit::font(Kit::TextStyle::caption), 2, row);
    label->setObjectName(objectName + QStringLiteral("Text"));
    Kit::setTextColor(label, color);
    auto *icon = new QLabel(row);
    const int size = label->fontMetrics().height();
    icon->setPixmap(Kit::symbolIcon(symbol, size, color).pixmap(size, size));
    line->addWidget(icon, 0, Qt::AlignTop);
    line->addWidget(label, 1);
    return row;
}


} // namespace

namespace {
// Everything a project's card shows, so that a card is made again only
// when it changes. Its actions look their records up when pressed.
QByteArray cardStamp(const WorkProject &project, int index, const Dashboard::ProjectSummary &s, const QString &space,
                     bool tasksOpen, bool appointmentsOpen)
{
    QStringList parts{QString::number(index), project.title, project.detail, QString::number(int(project.archived)),
                      s.client.value_or(QString()), space, QString::number(s.done), QString::number(s.attachments),
                      QString::number(s.entries), QString::number(int(tasksOpen)), QString::number(int(appointmentsOpen))};
    for (const WorkTask &t : s.tasks)
        parts << uuidText(t.id) << t.title << QString::number(int(t.status)) << QString::number(int(t.priority));
    for (const CalendarItem &item : s.appointments)
        parts << item.id << item.title << QString::number(item.start.seconds, 'g', 17)
              << QString::number(item.end.seconds, 'g', 17) << item.source;
    return parts.join(QChar(0x1f)).toUtf8();
}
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
    toggle->bind([this] { return archived(); }, [this](bool on) { setArchived(on); });
    m_column->addWidget(toggle, 0, Qt::AlignLeft);
    // Cards made later, as the list scrolls, show the projects of the last
    // rebuild. A card sums up its project's records on its own, so only the
    // cards made (those scrolled to) are summed up.
    m_cards = new Kit::LazyRows(
        QStringLiteral("projectCards"), 16, 260,
        [this](qsizetype i, QWidget *parent) { return card(m_shown.at(i), int(i), parent); },
        [this](qsizetype i) {
            const WorkProject &p = m_shown.at(i);
            const Dashboard::ProjectSummary &s = summary(p);
            return QVariantList{cardStamp(p, int(i), s, m_services.store.world().spaceName, m_tasksOpen.contains(p.id),
                                          m_appointmentsOpen.contains(p.id))};
        },
        this);
    m_column->addWidget(m_cards);
    connect(&m_services.store, &Store::worldChanged, this, &ProjectArea::rebuildSoon);
    connect(&m_services.calendar, &CalendarBridge::changed, this, &ProjectArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &ProjectArea::rebuildSoon);
    rebuild();
}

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

void ProjectArea::rebuild()
{
    const WorkspaceData space = m_services.store.world().workspace();
    // The empty state is there only while the space has no project at all.
    if (space.projects.isEmpty() && !m_empty) {
        m_empty = DashboardKit::empty(QStringLiteral("O primeiro projeto começa aqui"),
                                      QStringLiteral("Agrupa tarefas por cliente, produção, disciplina ou evento."), this);
        m_column->insertWidget(m_column->indexOf(m_cards), m_empty);
    } else if (!space.projects.isEmpty() && m_empty) {
        delete m_empty;
    }
    m_shown = Dashboard::visibleProjects(space, archived(), query());
    m_summaries.clear(); // summed up again from the world as it is now
    m_cards->setVisible(!m_shown.isEmpty());
    m_cards->setRows(Kit::idKeys(m_shown));
}

const Dashboard::ProjectSummary &ProjectArea::summary(const WorkProject &project)
{
    auto at = m_summaries.find(project.id);
    if (at == m_summaries.end()) {
        m_forgetSummaries.request();
        at = m_summaries.insert(project.id, Dashboard::summarize(m_services.store.world().workspace(),
                                                                 m_services.calendar.items(), project,
                                                                 m_services.clock.now()));
    }
    return *at;
}

QWidget *ProjectArea::card(const WorkProject &project, int index, QWidget *parent)
{
    const Dashboard::ProjectSummary s = summary(project);
    auto *card = new DashboardCard(parent);
    card->setObjectName(QStringLiteral("projectCard:%1").arg(index));
    QVBoxLayout *column = card->column();
    cardHeader(column, card, project);
    cardCaptions(column, card, project, s);
    cardProgress(column, card, s);
    cardTasks(column, card, project.id, s);
    cardAppointments(column, card, project.id, s);
    // Every card folds its tasks and appointments under the same names.
    for (Kit::Disclosure *fold : card->findChildren<Kit::Disclosure *>())
        fold->setAccessibleDescription(project.title);
    cardFooter(column, card, project, s);
    return card;
}

// The title, then editing and archiving the project.
void ProjectArea::cardHeader(QVBoxLayout *column, QWidget *card, const WorkProject &project)
{
    auto *header = new QHBoxLayout;
    QLabel *title = Kit::plainLabel(project.title, Kit::TextStyle::boldTitle2, card);
    title->setObjectName(QStringLiteral("projectTitle"));
    title->setWordWrap(true);
    header->addWidget(title, 1);
    QPushButton *edit = Kit::button(QStringLiteral("Editar"), QStringLiteral("editProject"), card);
    edit->setAccessibleDescription(project.title);
    header->addWidget(edit);
    QPushButton *archive = Kit::button(project.archived ? QStringLiteral("Repor") : QStringLiteral("Arquivar"),
                                       QStringLiteral("archiveProject"), card);
    archive->setAccessibleDescription(project.title);
    header->addWidget(archive);
    column->addLayout(header);
    const QUuid id = project.id;
    connect(edit, &QPushButton::clicked, this, [this, id = project.id] {
        const WorkspaceData d = m_services.store.world().workspace();
        if (const WorkProject *now = firstWithId(d.projects, id); now && m_frame)
            m_frame->openRecord(WorkspaceRecord(*now));
    });
    connect(archive, &QPushButton::clicked, this, [this, id] {
        m_services.store.updateWorkspace([&](WorkspaceData &d) {
            for (WorkProject &p : d.projects)
                if (p.id == id) {
                    p.archived = !p.archived;
                    return;
                }
        });
    });
}

// Whose it is, where it lives, and what it is about.
void ProjectArea::cardCaptions(QVBoxLayout *column, QWidget *card, const WorkProject &project,
                               const Dashboard::ProjectSummary &s)
{
    if (s.client)
        column->addWidget(captionLine(QStringLiteral("person.crop.square"), *s.client, Kit::color(Kit::Color::text),
                                      QStringLiteral("projectClient"), card));
    column->addWidget(captionLine(QStringLiteral("building.2"), QStringLiteral("Campus · ") + m_services.store.world().spaceName, lime(),
                                  QStringLiteral("projectSpace"), card));
    if (!project.detail.isEmpty()) {
        QLabel *detail = Kit::secondaryLabel(project.detail, Kit::TextStyle::body, card);
        detail->setObjectName(QStringLiteral("projectDetail"));
        detail->setWordWrap(true);
        column->addWidget(detail);
    }
}

// How many of its tasks are done.
void ProjectArea::cardProgress(QVBoxLayout *column, QWidget *card, const Dashboard::ProjectSummary &s)
{
    auto *bar = new QProgressBar(card);
    bar->setObjectName(QStringLiteral("projectProgressBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(6);
    bar->setRange(0, std::max<int>(1, int(s.tasks.size())));
    bar->setValue(s.done);
    bar->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: rgba(255,255,255,28); }"
                                      "QProgressBar::chunk { border-radius: 3px; background: %1; }")
                           .arg(lime().name()));
    column->addWidget(bar);
    QLabel *progress = Kit::plainLabel(s.progress(), Kit::TextStyle::caption, card);
    progress->setObjectName(QStringLiteral("projectProgress"));
    column->addWidget(progress);
}

// The tasks of the project, folded away unless asked for.
void ProjectArea::cardTasks(QVBoxLayout *column, QWidget *card, const QUuid &id, const Dashboard::ProjectSummary &s)
{
    auto *tasksHeader = new Kit::Disclosure(QStringLiteral("Tarefas associadas"), QStringLiteral("projectTasks"), card);
    tasksHeader->keepIn(m_tasksOpen, id);
    column->addWidget(tasksHeader, 0, Qt::AlignLeft);
    connect(tasksHeader, &Kit::Disclosure::changed, this, &ProjectArea::rebuildSoon);
    if (tasksHeader->isOpen())
        for (qsizetype i = 0; i < s.tasks.size(); ++i) {
            const WorkTask t = s.tasks[i];
            QPushButton *row = Kit::RowButton::withFace(QStringLiteral("projectTask:%1").arg(i), t.title, card);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(18, 4, 0, 4);
            line->addWidget(Kit::plainLabel(t.title, Kit::TextStyle::body, row), 1);
            line->addWidget(Kit::plainLabel(WorkStatuses::label(t.status), Kit::TextStyle::caption, row));
            line->addWidget(new PriorityBadge(t.priority, row));
            row->setMinimumHeight(line->sizeHint().height());
            connect(row, &QPushButton::clicked, this, [this, id = t.id] {
                const WorkspaceData d = m_services.store.world().workspace();
                if (const WorkTask *now = firstWithId(d.tasks, id); now && m_frame)
                    m_frame->openRecord(WorkspaceRecord(*now));
            });
            column->addWidget(row);
        }
}

// Appointments of the coming 30 days, one row per occurrence.
void ProjectArea::cardAppointments(QVBoxLayout *column, QWidget *card, const QUuid &id, const Dashboard::ProjectSummary &s)
{
    auto *appointmentsHeader = new Kit::Disclosure(s.appointmentsTitle(), QStringLiteral("projectAppointments"), card);
    appointmentsHeader->keepIn(m_appointmentsOpen, id);
    column->addWidget(appointmentsHeader, 0, Qt::AlignLeft);
    connect(appointmentsHeader, &Kit::Disclosure::changed, this, &ProjectArea::rebuildSoon);
    if (appointmentsHeader->isOpen())
        for (qsizetype i = 0; i < s.appointments.size(); ++i) {
            const CalendarItem item = s.appointments[i];
            const QString text = item.title + QStringLiteral(" · ") + Text::abbreviatedDateTime(item.start);
            QPushButton *row = Kit::RowButton::withFace(QStringLiteral("projectAppointment:%1").arg(i), text, card);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(18, 4, 0, 4);
            line->addWidget(Kit::plainLabel(text, Kit::TextStyle::body, row), 1);
            row->setMinimumHeight(line->sizeHint().height());
            connect(row, &QPushButton::clicked, this, [this, item] {
                if (!m_frame)
                    return;
                // A repeating appointment opens whole, not the occurrence,
                // as it is stored now.
                if (item.local) {
                    const WorkspaceData d = m_services.store.world().workspace();
                    if (const WorkEvent *now = firstWithId(d.events, item.local->id))
                        m_frame->openRecord(WorkspaceRecord(*now));
                } else {
                    m_frame->openExternal(item);
                }
            });
            column->addWidget(row);
        }
}

// Its files and finance entries, then saving it as a template and adding a task.
void ProjectArea::cardFooter(QVBoxLayout *column, QWidget *card, const WorkProject &project,
                             const Dashboard::ProjectSummary &s)
{
    if (s.attachments > 0) {
        QLabel *files = Kit::secondaryLabel(Dashboard::attachmentsLine(s.attachments), Kit::TextStyle::caption, card);
        files->setObjectName(QStringLiteral("projectAttachments"));
        column->addWidget(files);
    }
    if (s.entries > 0) {
        QLabel *entries = Kit::secondaryLabel(Dashboard::entriesLine(s.entries), Kit::TextStyle::caption, card);
        entries->setObjectName(QStringLiteral("projectEntries"));
        column->addWidget(entries);
    }
    QPushButton *save = Kit::button(QStringLiteral("Guardar como modelo"), QStringLiteral("saveAsTemplate"), card);
    save->setAccessibleDescription(project.title);
    column->addWidget(save, 0, Qt::AlignLeft);
    QPushButton *add = Kit::button(QStringLiteral("Adicionar tarefa"), QStringLiteral("addProjectTask"), card);
    add->setAccessibleDescription(project.title);
    column->addWidget(add, 0, Qt::AlignLeft);
    const QUuid id = project.id;
    connect(save, &QPushButton::clicked, this, [this, id] {
        const Instant now = m_services.clock.now();
        m_services.store.commit([&](World &w) {
            WorkspaceData d = w.workspace();
            if (const WorkProject *project = firstWithId(d.projects, id)) {
                const WorkProject saved = *project;
                Templates::saveTemplate(d, saved, now);
            }
            w.work = std::move(d);
        });
    });
    connect(add, &QPushButton::clicked, this, [this, id] {
        if (m_frame)
            m_frame->openRecord(WorkspaceRecord(Dashboard::newProjectTask(id)));
    });
}
