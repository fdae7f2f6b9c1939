#include "dashboard/views/approvals_area.h"

#include "core/identity.h"
#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/task_card.h"
#include "dashboard/work_area.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

ApprovalsArea::ApprovalsArea(Store &store, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_frame(DashboardView::enclosing(parent)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("approvalsArea"));
    m_column->setContentsMargins(0, 0, 0, 0);
    connect(&m_store, &Store::worldChanged, this, &ApprovalsArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &ApprovalsArea::rebuildSoon);
    rebuild();
}

void ApprovalsArea::rebuildSoon() { m_soon.request(); }

void ApprovalsArea::rebuild()
{
    auto *stack = Kit::freshBody(m_column, m_body, this, 16);
    m_body = stack->parentWidget();

    const World &world = m_store.world();
    const WorkspaceData data = world.workspace();
    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Tarefas colocadas em Para aprovação. Aprovar marca a tarefa como "
                                                      "concluída; pedir alterações devolve-a a Em curso."),
                                       Kit::TextStyle::body, m_body);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    const QList<WorkTask> pending = WorkArea::pendingApprovals(data, m_frame ? m_frame->query() : QString());
    if (pending.isEmpty())
        stack->addWidget(DashboardKit::empty(
            QStringLiteral("Sem aprovações pendentes"),
            QStringLiteral("As propostas de decoração do Arquiteto continuam a ser aprovadas na conversa ou no editor."),
            m_body));
    for (const WorkTask &task : pending)
        stack->addWidget(approval(task, WorkArea::awaitsAgentReview(data, task.id)));
    addDecisionLog(stack, WorkArea::recentDecisions(world));
    m_column->addWidget(m_body);
}

// One task waiting: its card, its detail and the decision.
QWidget *ApprovalsArea::approval(const WorkTask &task, bool awaitsAgent)
{
    auto *row = new DashboardCard(m_body, 12);
    row->setObjectName(QStringLiteral("approval:") + uuidText(task.id));
    auto *card = new TaskCards(m_store, m_clock, TaskCards::Mode::list, row);
    card->setObjectName(QStringLiteral("approvalCard"));
    card->onOpen = [this](const WorkTask &t) {
        if (!m_frame)
            return;
        m_frame->setEditorSpaceID(m_store.world().activeSpaceID);
        m_frame->openRecord(WorkspaceRecord(t));
    };
    card->setTasks({task});
    row->column()->addWidget(card);
    QLabel *detail = Kit::plainLabel(task.detail, Kit::TextStyle::body, row);
    detail->setObjectName(QStringLiteral("approvalDetail"));
    detail->setWordWrap(true);
    row->column()->addWidget(detail);
    row->column()->addLayout(decision(task, awaitsAgent, row));
    return row;
}

// Approve or ask for changes; a run of an agent is reviewed in "Agentes".
QHBoxLayout *ApprovalsArea::decision(const WorkTask &task, bool awaitsAgent, QWidget *row)
{
    const QUuid id = task.id;
    auto *actions = new QHBoxLayout;
    if (awaitsAgent) {
        QPushButton *review =
            Kit::button(QStringLiteral("Rever resultado do agente"), QStringLiteral("approvalReviewAgent"), row);
        review->setAccessibleDescription(task.title);
        connect(review, &QPushButton::clicked, this, [this] {
            if (m_frame)
                m_frame->setSection(QStringLiteral("Agentes"));
        });
        actions->addWidget(review);
    } else {
        QPushButton *changes = Kit::button(QStringLiteral("Pedir alterações"), QStringLiteral("approvalRequestChanges"), row);
        QPushButton *approve = Kit::button(QStringLiteral("Aprovar conclusão"), QStringLiteral("approvalApprove"), row);
        Kit::setProminent(approve);
        changes->setAccessibleDescription(task.title);
        approve->setAccessibleDescription(task.title);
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

// The space's last decisions, newest last.
void ApprovalsArea::addDecisionLog(QVBoxLayout *stack, const QList<QString> &decisions)
{
    if (decisions.isEmpty())
        return;
    QLabel *heading = Kit::plainLabel(QStringLiteral("Registo de decisões deste espaço"), Kit::TextStyle::headline, m_body);
    heading->setObjectName(QStringLiteral("decisionLogHeading"));
    stack->addWidget(heading);
    for (qsizetype i = 0; i < decisions.size(); ++i) {
        auto *line = new DashboardCard(m_body);
        QLabel *text = Kit::plainLabel(decisions.at(i), Kit::TextStyle::callout, line);
        text->setObjectName(QStringLiteral("decision%1").arg(i));
        text->setWordWrap(true);
        line->column()->addWidget(text);
        stack->addWidget(line);
    }
}
