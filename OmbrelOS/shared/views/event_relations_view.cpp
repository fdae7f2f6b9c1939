/*
 * Keeps three linked texts, project, client and task, in step with three pickers. A user's choice
 * and a call from the embedding editor both go through assign, which writes a text only when it
 * differs and marks the project's or task's reaction as due; react then runs the due reactions,
 * which may assign again. refresh comes last and refills the pickers from the records and the
 * texts. Apart from the pickers the view holds no selection of its own, so the bindings must work
 * from the constructor on.
 */
#include "shared/views/event_relations_view.h"
#include "records/clients.h"

#include "ui/eliding_picker.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "records/reference.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGridLayout>

namespace {
// The titles share a column, so the three menus line up.
QComboBox *pickerRow(QGridLayout *grid, const QString &title, const QString &objectName)
{
    const int row = grid->rowCount();
    auto *combo = Kit::name(new Kit::ElidingPicker, objectName, title);
    grid->addWidget(Kit::fieldLabel(title, combo), row, 0);
    combo->setMinimumWidth(Kit::textScaled(220));
    grid->addWidget(combo, row, 1, Qt::AlignLeft);
    return combo;
}
} // namespace

EventRelationsView::EventRelationsView(WorkspaceData data, TextBinding project, TextBinding client,
                                       TextBinding task, QWidget *parent)
    : QWidget(parent), m_data(std::move(data)), m_project(std::move(project)), m_client(std::move(client)),
      m_task(std::move(task))
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);
    stack->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    stack->addWidget(Kit::plainLabel(QStringLiteral("Associar ao trabalho deste espaço"), Kit::TextStyle::headline));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(2, 1);
    m_clientPicker = pickerRow(grid, QStringLiteral("Cliente"), QStringLiteral("relationClient"));
    m_projectPicker = pickerRow(grid, QStringLiteral("Projeto"), QStringLiteral("relationProject"));
    m_taskPicker = pickerRow(grid, QStringLiteral("Tarefa"), QStringLiteral("relationTask"));
    stack->addLayout(grid);

    // activated fires for a user's choice and not when code changes the index, so refresh can
    // refill the pickers without starting another pick.
    connect(m_clientPicker, &QComboBox::activated, this, [this](int i) { pick(Field::client, m_clientPicker, i); });
    connect(m_projectPicker, &QComboBox::activated, this, [this](int i) { pick(Field::project, m_projectPicker, i); });
    connect(m_taskPicker, &QComboBox::activated, this, [this](int i) { pick(Field::task, m_taskPicker, i); });
    refresh();
}

void EventRelationsView::setData(WorkspaceData data)
{
    m_data = std::move(data);
    refresh();
}

const TextBinding &EventRelationsView::binding(Field f) const
{
    return f == Field::project ? m_project : f == Field::client ? m_client : m_task;
}

// Compares all three texts before and after the reactions, so that a task bringing in its project
// and client gives one edited() and picking the current entry again gives none. The signal comes
// after refresh, when pickers and texts agree.
void EventRelationsView::pick(Field f, QComboBox *combo, int index)
{
    const QStringList before{m_project.get(), m_client.get(), m_task.get()};
    assign(f, combo->itemData(index).toString());
    react();
    refresh();
    if (QStringList{m_project.get(), m_client.get(), m_task.get()} != before)
        Q_EMIT edited();
}

void EventRelationsView::setProject(const QString &id) { setSelections(id, m_client.get(), m_task.get()); }

// The three texts are written before any reaction runs. A new task wins over the project passed
// with it: given project A and a task of project B, the texts end at project B. edited() is not
// emitted, since the caller made the change.
void EventRelationsView::setSelections(const QString &project, const QString &client, const QString &task)
{
    assign(Field::project, project);
    assign(Field::client, client);
    assign(Field::task, task);
    react();
    refresh();
}

void EventRelationsView::assign(Field f, const QString &value)
{
    const TextBinding &b = binding(f);
    // An unchanged value neither reaches the binding nor marks a reaction, so a reaction that only
    // confirms the present values adds no further round.
    if (b.get() == value)
        return;
    b.set(value);
    if (f == Field::project)
        m_projectDirty = true;
    else if (f == Field::task)
        m_taskDirty = true;
}

// Runs the reactions of the values that changed, the task's first, until
// nothing more changes (a task that brings in its project runs the
// project's reaction once more, which then finds nothing to do).
void EventRelationsView::react()
{
    while (m_taskDirty || m_projectDirty) {
        if (m_taskDirty) {
            // Cleared before the call, because a reaction may mark flags itself and such a mark
            // must survive until the next round.
            m_taskDirty = false;
            onTaskChanged(m_task.get());
        } else {
            m_projectDirty = false;
            onProjectChanged(m_project.get());
        }
    }
}

void EventRelationsView::onTaskChanged(const QString &value)
{
    const WorkTask *task = firstWithId(m_data.tasks, parseUuid(value));
    if (!task || !task->projectID)
        return;
    assign(Field::project, uuidText(*task->projectID));
    const WorkProject *project = firstWithId(m_data.projects, task->projectID);
    // A project id that matches no record clears the client.
    assign(Field::client, project ? uuidText(project->clientID) : QString());
}

void EventRelationsView::onProjectChanged(const QString &value)
{
    const std::optional<QUuid> id = parseUuid(value);
    const WorkProject *project = firstWithId(m_data.projects, id);
    if (!project)
        return;
    // A project without a client leaves the chosen client alone and open to change.
    if (project->clientID)
        assign(Field::client, uuidText(*project->clientID));
    if (const std::optional<QUuid> chosen = parseUuid(m_task.get())) {
        const WorkTask *task = firstWithId(m_data.tasks, chosen);
        // A task with no project differs from id as well and is dropped too.
        if (!task || task->projectID != id)
            assign(Field::task, QString());
    }
}

bool EventRelationsView::clientLocked() const
{
    const WorkProject *project = firstWithId(m_data.projects, parseUuid(m_project.get()));
    return project && project->clientID;
}

void EventRelationsView::refresh()
{
    const QString client = m_client.get(), project = m_project.get(), task = m_task.get();

    // An archived record is offered only while it is the chosen one, so that an old choice still
    // shows in its picker.
    QList<std::pair<QString, QString>> clients{{QStringLiteral("Sem cliente"), QString()}};
    for (const QList<WorkClient> walked = Clients::customerList(m_data); const WorkClient &c : walked)
        if (!c.archived || uuidText(c.id) == client)
            clients.append({c.name, uuidText(c.id)});
    Kit::fillPicker(m_clientPicker, clients, client);
    m_clientPicker->setEnabled(!clientLocked());

    QList<std::pair<QString, QString>> projects{{QStringLiteral("Sem projeto"), QString()}};
    for (const WorkProject &p : m_data.projects)
        if (!p.archived || uuidText(p.id) == project)
            projects.append({p.title, uuidText(p.id)});
    Kit::fillPicker(m_projectPicker, projects, project);

    QList<std::pair<QString, QString>> tasks{{QStringLiteral("Sem tarefa"), QString()}};
    for (const WorkTask &t : m_data.tasks) {
        // With no project chosen, tasks of every project are offered; with one chosen, a task
        // without a project is left out. The current task is listed in either case.
        const bool ofProject = project.isEmpty() || (t.projectID && uuidText(*t.projectID) == project);
        if (uuidText(t.id) == task || (!t.archived && ofProject))
            tasks.append({t.title, uuidText(t.id)});
    }
    Kit::fillPicker(m_taskPicker, tasks, task);
}
