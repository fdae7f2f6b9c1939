#include "dashboard/views/task_area.h"

#include "dashboard/views/dashboard_card.h"
#include "dashboard/views/dashboard_view.h"
#include "dashboard/views/task_card.h"
#include "dashboard/views/task_grid.h"
#include "dashboard/work_area.h"
#include "ui/controls.h"
#include "ui/eliding_picker.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/two_line_row.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

TaskArea::TaskArea(Store &store, const Clock &clock, QWidget *parent)
    : QWidget(parent), m_store(store), m_clock(clock), m_frame(DashboardView::enclosing(parent)),
      m_column(new QVBoxLayout(this)), m_ownFilter(WorkArea::allFilter())
{
    setObjectName(QStringLiteral("taskArea"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    m_column->addWidget(buildControls());
    m_empty = DashboardKit::empty(QStringLiteral("Nenhuma tarefa nesta vista"),
                                  QStringLiteral("Cria uma tarefa ou ajusta a pesquisa e o arquivo."), this);
    m_column->addWidget(m_empty);
    m_cards = new TaskCards(store, clock, TaskCards::Mode::board, this);
    m_cards->onOpen = [this](const WorkTask &task) { open(task); };
    m_column->addWidget(m_cards);

    connect(&m_store, &Store::worldChanged, this, &TaskArea::rebuildSoon);
    if (m_frame)
        connect(m_frame, &DashboardView::queryChanged, this, &TaskArea::rebuildSoon);
    rebuild();
}

// "Responsável", "Vista", "Grelha" and, at the far end, "Arquivo"; "Vista"
// and what follows it go under "Responsável" where the section is too
// narrow for the one line.
QWidget *TaskArea::buildControls()
{
    auto *controls = new Kit::TwoLineRow(this);
    controls->setObjectName(QStringLiteral("taskControls"));
    QComboBox *assignee = buildAssigneePicker();
    controls->first()->addWidget(Kit::fieldLabel(QStringLiteral("Responsável"), assignee, Kit::TextStyle::body, this));
    controls->first()->addWidget(assignee);
    controls->second()->addWidget(buildViewPicker());
    m_grid = new Kit::ToggleButton(QStringLiteral("Grelha"), QStringLiteral("taskGridToggle"), this);
    connect(m_grid, &Kit::ToggleButton::changed, this, [this](bool on) {
        (m_frame ? m_frame->grid : m_ownGrid) = on;
        rebuild();
    });
    controls->second()->addWidget(m_grid);
    controls->second()->addStretch();
    m_archive = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("taskArchive"), this);
    connect(m_archive, &Kit::Switch::changed, this, [this](bool on) {
        (m_frame ? m_frame->archived : m_ownArchived) = on;
        rebuild();
    });
    controls->second()->addWidget(m_archive);
    return controls;
}

QComboBox *TaskArea::buildAssigneePicker()
{
    // An agent's long name ends in "…" on the picker; its list shows it whole.
    m_assignee = Kit::name(new Kit::ElidingPicker(this), QStringLiteral("taskAssignee"), QStringLiteral("Responsável"));
    m_assignee->setMaximumWidth(Kit::textScaled(220));
    connect(m_assignee, &QComboBox::activated, this, [this](int i) {
        const QString value = m_assignee->itemData(i).toString();
        if (m_frame)
            m_frame->assigneeFilter = value;
        else
            m_ownFilter = value;
        rebuild();
    });
    return m_assignee;
}

// "Vista": two segments, "Quadro" and "Lista", 150 points together.
Kit::Segmented *TaskArea::buildViewPicker()
{
    m_view = new Kit::Segmented(QStringLiteral("Vista"), QStringLiteral("taskView"),
                                {{QStringLiteral("Quadro"), QStringLiteral("taskViewBoard")},
                                 {QStringLiteral("Lista"), QStringLiteral("taskViewList")}},
                                this);
    m_view->setFixedWidth(Kit::textScaled(150));
    connect(m_view, &Kit::Segmented::chosen, this, [this](int index) {
        (m_frame ? m_frame->board : m_ownBoard) = index == 0;
        rebuild();
    });
    return m_view;
}

QString TaskArea::assigneeFilter() const { return m_frame ? m_frame->assigneeFilter : m_ownFilter; }
bool TaskArea::board() const { return m_frame ? m_frame->board : m_ownBoard; }
bool TaskArea::archived() const { return m_frame ? m_frame->archived : m_ownArchived; }
bool TaskArea::grid() const { return m_frame ? m_frame->grid : m_ownGrid; }
QString TaskArea::query() const { return m_frame ? m_frame->query() : QString(); }

void TaskArea::rebuildSoon() { m_soon.request(); }

void TaskArea::rebuild()
{
    const World &world = m_store.world();
    Kit::fillPicker(m_assignee, WorkArea::assigneeEntries(world), assigneeFilter());
    m_view->setCurrent(board() ? 0 : 1);
    m_grid->setValue(grid());
    m_archive->setValue(archived());

    const QList<WorkTask> tasks = WorkArea::tasks(world, assigneeFilter(), archived(), query());
    m_empty->setVisible(tasks.isEmpty());
    if (grid()) {
        m_cards->hide();
        // One grid for the area's lifetime, made when first asked for and
        // hidden, not dropped, behind the cards: going back and forth costs
        // neither its making nor the release of all a screen reader has
        // read of it. It takes the list each time it shows and at each
        // commit while it shows.
        if (m_gridView) {
            m_gridView->setTasks(tasks);
        } else {
            m_gridView = new TaskGridView(m_store, tasks, [this](const WorkTask &t) { open(t); }, this);
            m_column->addWidget(m_gridView);
        }
        m_gridView->show();
        return;
    }
    if (m_gridView)
        m_gridView->hide();
    // The cards stay the same widget across rebuilds: only their content changes.
    m_cards->setMode(board() ? TaskCards::Mode::board : TaskCards::Mode::list);
    m_cards->setTasks(tasks);
    m_cards->show();
}

void TaskArea::open(const WorkTask &task)
{
    if (!m_frame)
        return;
    m_frame->setEditorSpaceID(m_store.world().activeSpaceID);
    m_frame->openRecord(WorkspaceRecord(task));
}
