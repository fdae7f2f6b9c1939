/*
 * Checks the project section of the command centre: the cards that sum up a project, the moves
 * between active and archived, and the panel that makes projects from templates. The fixture
 * registers a builder for the section, opens the frame there and finds cards by their position. A
 * test commits projects with related records, opens the frame, clicks on a card or in the panel,
 * and compares labels, editor sheet and store. Cards are looked up again after most changes,
 * because a pointer taken earlier may no longer be the card on screen.
 */
#include "testing.h"
#include "finance/finance.h"
#include "command_centre.h"

#include "core/identity.h"
#include "dashboard/views/project_area.h"
#include "dashboard/views/template_view.h"
#include "world/campus.h"
#include "writes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

// A command centre over a fresh store (the seeded personal office), with
// the project area and today's briefing built.
struct Projects : CommandCentreFixture {
    // The builder must be registered before a frame is opened, as the frame gets its project
    // screen from here. The new ProjectArea is given its parent, which owns it.
    void SetUp() override
    {
        CommandCentreFixture::SetUp();
        screens.setSection({SectionId::projects,
                            [](const Services &s, QWidget *parent) -> QWidget * { return new ProjectArea(s, parent); }});
    }
    // Hides the base open() to make the project section the default; another section can still be
    // passed.
    void open(SectionId section = SectionId::projects) { CommandCentreFixture::open(section); }
    // Positions follow the cards on show, so the same index can mean another project after
    // archiving or after the switch is turned.
    QWidget *card(int i, Here at = {}) const { return find(QStringLiteral("projectCard:%1").arg(i), at); }
    ::testing::AssertionResult noCard(int i) const { return lacks(QStringLiteral("projectCard:%1").arg(i)); }
    QString text(QWidget *parent, const QString &name, Here at = {}) const { return find<QLabel>(parent, name, at)->text(); }
    // Does nothing when no editor is open, so a test can call it after a check that failed without
    // running into a missing sheet.
    void cancelEditor()
    {
        if (editorOpen())
            drive::click(need<QPushButton>(editorSheet(), QStringLiteral("editorCancel")));
    }
    // Builds a task tied to a project without storing it. The project must already have its id, so
    // it is created first in the tests.
    WorkTask task(const QString &title, const QUuid &project, WorkStatus status = WorkStatus::todo, bool archived = false)
    {
        WorkTask t(title);
        t.projectID = project;
        t.status = status;
        t.archived = archived;
        return t;
    }
};

// The cards' figures are summed up once per world, calendars and day, and
// taken back by the section opened again: a change of the world or of the
// day shows at once and at the next opening, in this frame and a new one.
TEST_F(Projects, CardsFollowTheWorldAndTheDayAcrossOpenings)
{
    WorkProject project(QStringLiteral("Feira de Natal"));
    // Thirty days and two hours ahead: among the coming 30 days only from
    // tomorrow on.
    WorkEvent fair(QStringLiteral("Montagem da feira"), Days::addDays(clock.now(), 30).addSeconds(2 * 3600));
    // The link to the project puts the event on its card; the title plays no part in it.
    fair.projectID = project.id;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.projects = {project};
        // One of the two tasks is done, which gives the first expected text, "1 de 2".
        d.tasks = {task(QStringLiteral("Cartaz"), project.id, WorkStatus::done), task(QStringLiteral("Montagem"), project.id)};
        d.events = {fair};
    }));
    open();
    // Fetches card 0 anew at each call, because the frame may have been replaced in between. The
    // ASSERT leaves only this lambda, so the test goes on after a missing card.
    const auto expectCard = [&](const char *progress, const char *appointments) {
        QWidget *c = card(0);
        ASSERT_TRUE(c);
        EXPECT_EQ(text(c, "projectProgress"), QString::fromUtf8(progress));
        EXPECT_EQ(find<QToolButton>(c, "projectAppointments")->text(), QString::fromUtf8(appointments));
    };
    expectCard("1 de 2 tarefas concluídas", "Compromissos · próximos 30 dias · 0");

    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.tasks[1].status = WorkStatus::done; }));
    drive::settle();
    expectCard("2 de 2 tarefas concluídas", "Compromissos · próximos 30 dias · 0");
    // Leaves the section and returns, so the figures must come out right from a second opening in
    // the same frame; the open() below repeats this in a new one.
    drive::click(find<QPushButton>("section:Tarefas"));
    drive::click(find<QPushButton>("section:Projetos"));
    drive::settle();
    expectCard("2 de 2 tarefas concluídas", "Compromissos · próximos 30 dias · 0");
    open();
    expectCard("2 de 2 tarefas concluídas", "Compromissos · próximos 30 dias · 0");

    // The next day, over the same world: the fair's setting up comes within
    // the coming 30 days.
    clock.set(Days::addDays(clock.now(), 1));
    // Compared after the section is opened again, to prove that nothing was committed meanwhile.
    // The appointment, now 29 days and two hours ahead, can then only have appeared because of the
    // day.
    const quint64 world = store->revision();
    drive::click(find<QPushButton>("section:Tarefas"));
    drive::click(find<QPushButton>("section:Projetos"));
    drive::settle();
    EXPECT_EQ(store->revision(), world);
    expectCard("2 de 2 tarefas concluídas", "Compromissos · próximos 30 dias · 1");
}

// "No projects" and "no cards to show" are different cases: with a single archived project there
// is no card, yet the invitation to start must not appear.
TEST_F(Projects, EmptyStateOnlyWithoutAnyProject)
{
    open();
    EXPECT_TRUE(find<TemplateView>(QString()));
    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("projectArchiveSwitch")));
    EXPECT_TRUE(find(QStringLiteral("emptyState")));

    WorkProject old(QStringLiteral("Antigo"));
    old.archived = true;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.projects = {old}; }));
    drive::settle();
    EXPECT_TRUE(lacks(QStringLiteral("emptyState")));
    EXPECT_TRUE(noCard(0));
}

// One card gathers the project: client, space, detail, progress over the
// unarchived tasks, the occurrences of the coming 30 days, files and
// finance; its rows open the record editor.
TEST_F(Projects, CardGathersTheProjectAndOpensItsRecords)
{
    WorkClient client(QStringLiteral("Padaria Sol"));
    WorkProject project(QStringLiteral("Feira de Natal"), QStringLiteral("Stand no mercado"));
    project.clientID = client.id;
    const WorkTask done = task(QStringLiteral("Cartaz"), project.id, WorkStatus::done);
    const WorkTask review = task(QStringLiteral("Orçamento"), project.id, WorkStatus::review);
    const WorkTask todo = task(QStringLiteral("Montagem"), project.id);
    // Repeats daily without an end, so the coming 30 days hold 30 occurrences, shown as rows 0 to
    // 29, from one stored event.
    WorkEvent daily(QStringLiteral("Ponto de situação"), Days::local(2026, 12, 13, 9));
    daily.projectID = project.id;
    daily.recurrence = QStringLiteral("Diária");
    WorkAttachment file;
    file.projectID = project.id;
    FinanceEntry entry(QStringLiteral("Sinal"), 5000, FinanceKind::income, clock.now());
    entry.projectID = project.id;
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.clients = QList<WorkClient>{client};
        d.projects = {project};
        // The fourth task is done but archived. Were it counted, the card would read 2 of 4
        // instead of 1 of 3, and the list would have a row 3.
        d.tasks = {done, review, todo, task(QStringLiteral("Velha"), project.id, WorkStatus::done, true)};
        d.events = {daily};
        d.attachments = QList<WorkAttachment>{file};
        d.finance = FinanceData();
        // Uses edit() on finance data assigned just before; the entry must carry the project's id
        // to be counted on the card.
        d.finance.edit().entries = {entry};
    }));
    open();
    QWidget *c = card(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(text(c, "projectTitle"), QStringLiteral("Feira de Natal"));
    EXPECT_EQ(text(c, "projectClientText"), QStringLiteral("Padaria Sol"));
    EXPECT_EQ(text(c, "projectSpaceText"), QStringLiteral("Campus · ") + store->world().spaceName);
    EXPECT_EQ(text(c, "projectDetail"), QStringLiteral("Stand no mercado"));
    EXPECT_EQ(text(c, "projectProgress"), QStringLiteral("1 de 3 tarefas concluídas"));
    auto *bar = find<QProgressBar>(c, "projectProgressBar");
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 1);
    EXPECT_EQ(text(c, "projectAttachments"), QStringLiteral("1 ficheiros associados na Biblioteca"));
    EXPECT_EQ(text(c, "projectEntries"), QStringLiteral("1 movimentos financeiros associados"));
    auto *appointments = find<QToolButton>(c, "projectAppointments");
    EXPECT_EQ(appointments->text(), QStringLiteral("Compromissos · próximos 30 dias · 30"));
    // The rows are absent until their group is opened, so the count in the header has to be right
    // without them.
    EXPECT_TRUE(absent<QPushButton>(c, QStringLiteral("projectTask:0")));

    drive::click(find<QToolButton>(c, "projectTasks"));
    // The click may have rebuilt the card, so it is fetched again before its rows are looked for.
    c = card(0);
    EXPECT_TRUE(absent<QPushButton>(c, QStringLiteral("projectTask:3")));
    drive::click(find<QPushButton>(c, "projectTask:1"));
    ASSERT_TRUE(editorSheet());
    // Row 1 is the second stored task. Comparing ids shows that the row opens its own record and
    // not merely some task.
    EXPECT_EQ(editorSheet()->model().record().id(), review.id);
    cancelEditor();

    drive::click(find<QToolButton>(card(0), "projectAppointments"));
    c = card(0);
    EXPECT_TRUE(find<QPushButton>(c, QStringLiteral("projectAppointment:29")));
    shoot(QStringLiteral("projects-card.png"));
    // An occurrence opens the whole appointment.
    drive::click(find<QPushButton>(c, "projectAppointment:4"));
    ASSERT_TRUE(editorSheet());
    // Row 4 is the fifth occurrence and has no record of its own; the sheet holds the stored
    // event, whose id the occurrences share.
    EXPECT_EQ(editorSheet()->model().record().id(), daily.id);
    cancelEditor();

    drive::click(find<QPushButton>(card(0), "addProjectTask"));
    ASSERT_TRUE(editorSheet());
    const WorkTask *fresh = editorSheet()->model().record().task();
    ASSERT_TRUE(fresh);
    // The card hands its project on to the new task, while the title is left for the user to fill
    // in.
    EXPECT_EQ(fresh->projectID, project.id);
    EXPECT_TRUE(fresh->title.isEmpty());
    cancelEditor();
    // Four includes the archived task: the cancelled one was not stored.
    EXPECT_EQ(store->world().workspace().tasks.size(), 4);
}

// Archiving flips only the project's flag; the card waits under the other
// position of the switch, which the task area shares.
TEST_F(Projects, ArchiveMovesTheCardAndRestoreBringsItBack)
{
    WorkProject project(QStringLiteral("Catálogo"));
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.projects = {project};
        d.tasks = {task(QStringLiteral("Fotos"), project.id)};
    }));
    open();
    drive::click(find<QPushButton>(card(0), "archiveProject"));
    drive::settle();
    EXPECT_TRUE(store->world().workspace().projects.first().archived);
    // The task keeps its own flag, so restoring the project need not work out which tasks had been
    // archived with it.
    EXPECT_FALSE(store->world().workspace().tasks.first().archived);
    EXPECT_TRUE(noCard(0));

    // Turns the list to archived projects; the position is kept in the frame and not in this
    // screen, which lets another section read it.
    drive::click(need<QCheckBox>(frame, QStringLiteral("projectArchiveSwitch")));
    EXPECT_TRUE(frame->archived);
    ASSERT_TRUE(card(0));
    // One button serves both directions, and its label tells which: "Repor" on an archived
    // project.
    auto *restore = find<QPushButton>(card(0), "archiveProject");
    EXPECT_EQ(restore->text(), QStringLiteral("Repor"));
    drive::click(restore);
    drive::settle();
    EXPECT_FALSE(store->world().workspace().projects.first().archived);
    // The switch still shows archived projects, so the restored card leaves this list just as it
    // left the other one.
    EXPECT_TRUE(noCard(0));
}

// "Guardar como modelo" makes a template the panel offers at once; the
// panel then makes a project with its tasks in one commit, keeps its
// choices and empties the name.
TEST_F(Projects, SavedTemplateMakesANewProjectFromThePanel)
{
    WorkProject project(QStringLiteral("Lançamento"));
    // Its only task, added below, is archived. That counts as having none, so saving it as a
    // template must be refused.
    WorkProject bare(QStringLiteral("Sem tarefas"));
    WorkClient gone(QStringLiteral("Antigo"));
    gone.archived = true;
    WorkClient active(QStringLiteral("Atual"));
    WorkTask first = task(QStringLiteral("Briefing"), project.id);
    // The deadlines lie three days apart and this is the earlier, so its copy is the one expected
    // on the day chosen in the panel.
    first.due = Days::local(2026, 12, 1, 9);
    WorkTask second = task(QStringLiteral("Entrega"), project.id, WorkStatus::done);
    second.due = Days::local(2026, 12, 4, 9);
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) {
        d.projects = {project, bare};
        d.clients = QList<WorkClient>{gone, active};
        d.tasks = {first, second, task(QStringLiteral("Velha"), bare.id, WorkStatus::todo, true)};
    }));
    open();

    drive::click(find<QPushButton>(card(1), "saveAsTemplate"));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(*store->error(), QStringLiteral("Adiciona tarefas antes de guardar um modelo."));
    store->clearError();
    // A refusal leaves the optional list unset, and the error is cleared beforehand so that it
    // cannot be taken for one from the next save.
    EXPECT_FALSE(store->world().workspace().templates);

    drive::click(find<QPushButton>(card(0), "saveAsTemplate"));
    drive::settle();
    ASSERT_EQ(store->world().workspace().templates->size(), 1);

    TemplateView *panel = need<TemplateView>(frame, QString());
    drive::click(find<QToolButton>(panel, "templatePanelHeader"));
    EXPECT_TRUE(panel->expanded());
    auto *picker = find<QComboBox>(panel, "templatePicker");
    // The first entry is a prompt and not a template. The client list below likewise starts with
    // "no association" and leaves out the archived client.
    EXPECT_EQ(drive::entries(picker), (QStringList{QStringLiteral("Escolhe um modelo"), QStringLiteral("Lançamento")}));
    auto *clients = find<QComboBox>(panel, "templateClient");
    EXPECT_EQ(drive::entries(clients), (QStringList{QStringLiteral("Sem associação"), QStringLiteral("Atual")}));
    auto *create = find<QPushButton>(panel, "createFromTemplate");
    auto *name = find<QLineEdit>(panel, "templateProjectName");
    EXPECT_FALSE(create->isEnabled());
    drive::choose(picker, QStringLiteral("Lançamento"));
    // A template alone is not enough; a name is needed too, and one made only of spaces does not
    // count.
    EXPECT_FALSE(create->isEnabled());
    drive::type(name, QStringLiteral("   "));
    EXPECT_FALSE(create->isEnabled());
    name->clear();
    drive::type(name, QStringLiteral(" Lançamento 2027 "));
    EXPECT_TRUE(create->isEnabled());
    drive::choose(clients, QStringLiteral("Atual"));
    shoot(QStringLiteral("projects-template-panel.png"));
    drive::click(create);
    drive::settle();

    const WorkspaceData d = store->world().workspace();
    ASSERT_EQ(d.projects.size(), 3);
    const WorkProject made = d.projects.last();
    // The spaces around the name are stored as typed: they are ignored only when deciding whether
    // the name is empty.
    EXPECT_EQ(made.title, QStringLiteral(" Lançamento 2027 "));
    EXPECT_EQ(made.clientID, active.id);
    EXPECT_EQ(made.spaceID, office);
    int tasks = 0;
    for (const WorkTask &t : d.tasks)
        if (t.projectID == made.id) {
            ++tasks;
            EXPECT_EQ(t.status, WorkStatus::todo);
        }
    EXPECT_EQ(tasks, 2);
    // The earliest deadline falls on the chosen day, at the panel's time.
    const QDateTime chosen = panel->date();
    const WorkTask *copied = nullptr;
    for (const WorkTask &t : d.tasks)
        if (t.projectID == made.id && t.title == QStringLiteral("Briefing"))
            copied = &t;
    // Stops on a missing copy as well as on a copy without a deadline, as the next line reads
    // through both.
    ASSERT_TRUE(copied && copied->due);
    EXPECT_EQ(copied->due->toDateTime(), chosen);

    EXPECT_TRUE(name->text().isEmpty());
    // With the name emptied the button goes off again, so a second click cannot make the same
    // project twice.
    EXPECT_FALSE(create->isEnabled());
    EXPECT_EQ(picker->currentText(), QStringLiteral("Lançamento"));
    EXPECT_EQ(clients->currentText(), QStringLiteral("Atual"));
    // The new project is stored last and takes the third card, with none of its two copied tasks
    // done.
    ASSERT_TRUE(card(2));
    EXPECT_EQ(text(card(2), "projectProgress"), QStringLiteral("0 de 2 tarefas concluídas"));
}

} // namespace
