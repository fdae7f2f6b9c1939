#include "dashboard/views/approvals_area.h"

#include "core/hashing.h"
#include "core/identity.h"
#include "dashboard/sections.h"
#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/task_card.h"
#include "dashboard/work_area.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <optional>

// What an approval's row shows, so that a row is made again only when it
// changes: the task's card, its detail and which decision it offers.
struct ApprovalsArea::Row {
    QUuid id;
    WorkArea::CardLines card;
    QString detail;
    bool awaitsAgent = false;
    bool operator==(const Row &) const = default;
    friend size_t qHash(const Row &r, size_t seed)
    {
        const WorkArea::CardLines &l = r.card;
        const auto maybe = [](const std::optional<QString> &text) { return text.value_or(QStringLiteral("\u0001")); };
        return Hashing::parts(seed, r.id, r.detail, r.awaitsAgent, l.title, maybe(l.parent), maybe(l.blockReason),
                              maybe(l.dependencies), maybe(l.checklist), maybe(l.project), l.owner, int(l.priority),
                              maybe(l.assignment), maybe(l.due), l.overdue, l.status, l.archived);
    }
};

// The tasks of one rebuild, with the lookups their cards share; rows made
// later, as the list scrolls, read the same. Each row's value is worked out
// once, when first asked for, and kept with them.
struct ApprovalsArea::Shown {
    Shown(const World &world, Instant now, quint64 revision, const QString &query)
        : cards(world, now), revision(revision), query(query), today(Days::localDate(now))
    {
    }
    const Row &row(qsizetype i) const
    {
        std::optional<Row> &row = rows[i];
        if (!row) {
            const WorkTask &task = this->task(i);
            row = Row{task.id, cards.lines(task), task.detail, awaitsAgent.at(i)};
        }
        return *row;
    }
    const WorkTask &task(qsizetype i) const { return data.tasks.at(places.at(i)); }
    // The shown task of `id`, or null.
    const WorkTask *find(const QUuid &id) const
    {
        for (const qsizetype at : places)
            if (data.tasks.at(at).id == id)
                return &data.tasks.at(at);
        return nullptr;
    }
    // The space's records, shared, and the places of the tasks shown in
    // them: no task is copied.
    WorkspaceData data;
    QList<qsizetype> places;
    QList<bool> awaitsAgent;
    WorkArea::CardContext cards;
    // What they show depends on: the world published, the search and the day
    // (a due date's text, whether it is past).
    quint64 revision;
    QString query;
    QDate today;
    mutable QList<std::optional<Row>> rows;
};

std::shared_ptr<ApprovalsArea::Shown> &ApprovalsArea::kept()
{
    static std::shared_ptr<Shown> last;
    return last;
}

namespace {
// An approval's card: its margins and the room between the task, the detail
// and the decision.
constexpr int kCardSpacing = 12;
constexpr int kCardMargin = 18;

QPushButton *approveButton(QWidget *parent)
{
    QPushButton *approve = Kit::button(QStringLiteral("Aprovar conclusão"), QStringLiteral("approvalApprove"), parent);
    Kit::setProminent(approve);
    return approve;
}

// The height of an approval's card, from what it shows.
int approvalHeight(const WorkArea::CardLines &card, const QString &detail, bool awaitsAgent, const Kit::Ruler &ruler)
{
    const int decision =
        awaitsAgent ? ruler.button(QStringLiteral("Rever resultado do agente")).height()
                    : std::max(ruler.button(QStringLiteral("Pedir alterações")).height(),
                               ruler.control(QStringLiteral("approvalApprove"), [] { return approveButton(nullptr); }).height());
    const int inner = ruler.width() - 2 * kCardMargin;
    return 2 * kCardMargin + Kit::Ruler::stacked(kCardSpacing, {TaskCards::listHeight(card, inner),
                                                                ruler.wrapped(detail, Kit::TextStyle::body, inner),
                                                                decision});
}
} // namespace

ApprovalsArea::ApprovalsArea(Store &store, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_frame(DashboardView::enclosing(parent)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("approvalsArea"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Tarefas colocadas em Para aprovação. Aprovar marca a tarefa como "
                                                      "concluída; pedir alterações devolve-a a Em curso."),
                                       Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    m_column->addWidget(lead);
    // Rows made later, as the list scrolls, read the tasks of the last rebuild.
    m_rows = new Kit::LazyRows(
        QStringLiteral("approvalList"), 16, 180,
        [this](qsizetype i) { return m_shown->row(i); },
        [this](const Row &r, QWidget *parent) { return approval(r, parent); },
        [](const Row &r, const Kit::Ruler &ruler) { return approvalHeight(r.card, r.detail, r.awaitsAgent, ruler); },
        this);
    m_column->addWidget(m_rows);
    // Room the area has beyond its blocks (while it takes in a new height
    // of its list) goes after them: the blocks, the list among them, stay
    // where they are, and the rows in view with them.
    m_column->addStretch();
    connect(&m_store, &Store::worldChanged, this, &ApprovalsArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &ApprovalsArea::rebuildSoon);
    rebuild();
}

void ApprovalsArea::rebuildSoon() { m_soon.request(); }

void ApprovalsArea::rebuild()
{
    const World &world = m_store.world();
    const QString query = m_frame ? m_frame->query() : QString();
    const Instant now = m_clock.now();
    // The section opened again over the same world, search and day takes
    // back the rows the last one worked out, rather than every card again.
    std::shared_ptr<Shown> &last = kept();
    if (!last || last->revision != m_store.revision() || last->query != query || last->today != Days::localDate(now)) {
        const WorkspaceData data = world.workspace();
        auto made = std::make_shared<Shown>(world, now, m_store.revision(), query);
        made->data = data;
        made->places = WorkArea::pendingApprovalPlaces(data, query);
        made->awaitsAgent.reserve(made->places.size());
        for (const qsizetype at : std::as_const(made->places)) {
            const WorkTask &task = data.tasks.at(at);
            made->awaitsAgent.append(WorkArea::awaitsAgentReview(data, task.id));
        }
        made->rows.resize(made->places.size());
        last = std::move(made);
    }
    const std::shared_ptr<Shown> shown = last;
    // The empty state is there only while nothing waits.
    if (shown->places.isEmpty() && !m_empty) {
        m_empty = DashboardKit::empty(
            QStringLiteral("Sem aprovações pendentes"),
            QStringLiteral("As propostas de decoração do Arquiteto continuam a ser aprovadas na conversa ou no editor."), this);
        m_column->insertWidget(m_column->indexOf(m_rows), m_empty);
    } else if (!shown->places.isEmpty() && m_empty) {
        delete m_empty;
    }
    m_rows->setVisible(!shown->places.isEmpty());
    m_shown = shown;
    m_rows->setRows(shown->places.size(), [shown](qsizetype i) { return uuidText(shown->task(i).id); });
    showDecisionLog(WorkArea::recentDecisions(world));
}

// One task waiting: its card, its detail and the decision.
QWidget *ApprovalsArea::approval(const Row &r, QWidget *parent)
{
    auto *row = new DashboardCard(parent, kCardSpacing, kCardMargin);
    row->setObjectName(QStringLiteral("approval:") + uuidText(r.id));
    auto *card = new TaskCards(m_store, m_clock, TaskCards::Mode::list, row);
    card->setObjectName(QStringLiteral("approvalCard"));
    // The row outlives commits that leave what it shows alone: the task
    // opens as it is stored when the title is pressed.
    card->onOpen = [this](const WorkTask &t) {
        const WorkspaceData d = m_store.world().workspace();
        const WorkTask *now = firstWithId(d.tasks, std::optional<QUuid>(t.id));
        if (!m_frame || !now)
            return;
        m_frame->setEditorSpaceID(m_store.world().activeSpaceID);
        m_frame->openRecord(WorkspaceRecord(*now));
    };
    // The card says what the row's value holds: the task as this rebuild
    // shows it, through the same lookups.
    if (const WorkTask *task = m_shown->find(r.id))
        card->setTasks({*task}, m_shown->cards);
    row->column()->addWidget(card);
    QLabel *detail = Kit::plainLabel(r.detail, Kit::TextStyle::body, row);
    detail->setObjectName(QStringLiteral("approvalDetail"));
    detail->setWordWrap(true);
    row->column()->addWidget(detail);
    row->column()->addLayout(decision(r, row));
    return row;
}

// Approve or ask for changes; a run of an agent is reviewed in "Agentes".
QHBoxLayout *ApprovalsArea::decision(const Row &r, QWidget *row)
{
    const QUuid id = r.id;
    auto *actions = new QHBoxLayout;
    if (r.awaitsAgent) {
        QPushButton *review =
            Kit::button(QStringLiteral("Rever resultado do agente"), QStringLiteral("approvalReviewAgent"), row);
        review->setAccessibleDescription(r.card.title);
        connect(review, &QPushButton::clicked, this, [this] {
            if (m_frame)
                m_frame->setSection(SectionId::agents);
        });
        actions->addWidget(review);
    } else {
        QPushButton *changes = Kit::button(QStringLiteral("Pedir alterações"), QStringLiteral("approvalRequestChanges"), row);
        QPushButton *approve = approveButton(row);
        changes->setAccessibleDescription(r.card.title);
        approve->setAccessibleDescription(r.card.title);
        connect(changes, &QPushButton::clicked, this,
                [this, id] { m_store.commit([id](World &w) { WorkArea::decide(w, id, WorkStatus::progress); }); });
        connect(approve, &QPushButton::clicked, this,
                [this, id] { m_store.commit([id](World &w) { WorkArea::decide(w, id, WorkStatus::done); }); });
        actions->addWidget(changes);
        actions->addWidget(approve);
    }
    actions->addStretch();
    return actions;
}

// The space's last decisions, newest first; made again only when they change.
void ApprovalsArea::showDecisionLog(const QList<QString> &decisions)
{
    if (m_log && decisions == m_logged)
        return;
    m_logged = decisions;
    if (m_log) {
        m_column->removeWidget(m_log);
        m_log->hide();
        m_log->deleteLater();
    }
    m_log = new QWidget(this);
    auto *stack = new QVBoxLayout(m_log);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);
    m_column->insertWidget(m_column->count() - 1, m_log);
    m_log->setVisible(!decisions.isEmpty());
    if (decisions.isEmpty())
        return;
    QLabel *heading = Kit::plainLabel(QStringLiteral("Registo de decisões deste espaço"), Kit::TextStyle::headline, m_log);
    heading->setObjectName(QStringLiteral("decisionLogHeading"));
    stack->addWidget(heading);
    for (qsizetype i = 0; i < decisions.size(); ++i) {
        auto *line = new DashboardCard(m_log);
        QLabel *text = Kit::plainLabel(decisions.at(i), Kit::TextStyle::callout, line);
        text->setObjectName(QStringLiteral("decision%1").arg(i));
        text->setWordWrap(true);
        line->column()->addWidget(text);
        stack->addWidget(line);
    }
}
