#include "dashboard/views/approvals_area.h"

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

// The tasks of one rebuild, with the lookups their cards share; rows made
// later, as the list scrolls, read the same.
struct ApprovalsArea::Shown {
    QList<WorkTask> tasks;
    QList<bool> awaitsAgent;
    WorkArea::CardContext cards;
};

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
        return qHashMulti(seed, r.id, r.detail, r.awaitsAgent, l.title, maybe(l.parent), maybe(l.blockReason),
                          maybe(l.dependencies), maybe(l.checklist), maybe(l.project), l.owner, int(l.priority),
                          maybe(l.assignment), maybe(l.due), l.overdue, l.status, l.archived);
    }
};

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
        [this](qsizetype i) {
            const WorkTask &task = m_shown->tasks.at(i);
            return Row{task.id, m_shown->cards.lines(task), task.detail, m_shown->awaitsAgent.at(i)};
        },
        [this](const Row &r, QWidget *parent) { return approval(r, parent); },
        [](const Row &r, const Kit::Ruler &ruler) { return approvalHeight(r.card, r.detail, r.awaitsAgent, ruler); },
        this);
    m_column->addWidget(m_rows);
    connect(&m_store, &Store::worldChanged, this, &ApprovalsArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &ApprovalsArea::rebuildSoon);
    rebuild();
}

void ApprovalsArea::rebuildSoon() { m_soon.request(); }

void ApprovalsArea::rebuild()
{
    const World &world = m_store.world();
    const WorkspaceData data = world.workspace();
    auto shown = std::make_shared<Shown>(
        Shown{WorkArea::pendingApprovals(data, m_frame ? m_frame->query() : QString()), {}, {world, m_clock.now()}});
    QList<QString> keys;
    keys.reserve(shown->tasks.size());
    for (const WorkTask &task : std::as_const(shown->tasks)) {
        shown->awaitsAgent.append(WorkArea::awaitsAgentReview(data, task.id));
        keys.append(uuidText(task.id));
    }
    // The empty state is there only while nothing waits.
    if (shown->tasks.isEmpty() && !m_empty) {
        m_empty = DashboardKit::empty(
            QStringLiteral("Sem aprovações pendentes"),
            QStringLiteral("As propostas de decoração do Arquiteto continuam a ser aprovadas na conversa ou no editor."), this);
        m_column->insertWidget(m_column->indexOf(m_rows), m_empty);
    } else if (!shown->tasks.isEmpty() && m_empty) {
        delete m_empty;
    }
    m_rows->setVisible(!shown->tasks.isEmpty());
    m_shown = std::move(shown);
    m_rows->setRows(keys);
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
    if (const WorkTask *task = firstWithId(m_shown->tasks, std::optional<QUuid>(r.id)))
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
    m_column->addWidget(m_log);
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
