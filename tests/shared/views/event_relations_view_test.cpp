#include "testing.h"
#include "drive.h"

#include "ui/kit.h"
#include "shared/views/event_relations_view.h"

#include <QComboBox>

namespace {

// Clients Ana and Bruno, an archived Velha; projects Site (Ana), Livre (no
// client), an archived Antigo (Bruno); tasks Capa (Site), Solta (no
// project), Rascunho (Livre), an archived Velha tarefa (Site), and Órfã,
// whose project no longer exists.
struct Panel : ::testing::Test {
    WorkClient ana{QStringLiteral("Ana")}, bruno{QStringLiteral("Bruno")}, velha{QStringLiteral("Velha")};
    WorkProject site{QStringLiteral("Site")}, livre{QStringLiteral("Livre")}, antigo{QStringLiteral("Antigo")};
    WorkTask capa{QStringLiteral("Capa")}, solta{QStringLiteral("Solta")}, rascunho{QStringLiteral("Rascunho")},
        arquivada{QStringLiteral("Velha tarefa")}, orfa{QStringLiteral("Órfã")};
    WorkspaceData data;
    QString project, client, task;
    std::unique_ptr<EventRelationsView> view;
    int edits = 0;

    void SetUp() override
    {
        velha.archived = true;
        site.clientID = ana.id;
        antigo.clientID = bruno.id;
        antigo.archived = true;
        capa.projectID = site.id;
        rascunho.projectID = livre.id;
        arquivada.projectID = site.id;
        arquivada.archived = true;
        orfa.projectID = newId();
        data.clients = QList<WorkClient>{ana, bruno, velha};
        data.projects = {site, livre, antigo};
        data.tasks = {capa, solta, rascunho, arquivada, orfa};
    }

    void show()
    {
        view = std::make_unique<EventRelationsView>(
            data, TextBinding{[this] { return project; }, [this](const QString &v) { project = v; }},
            TextBinding{[this] { return client; }, [this](const QString &v) { client = v; }},
            TextBinding{[this] { return task; }, [this](const QString &v) { task = v; }});
        QObject::connect(view.get(), &EventRelationsView::edited, [this] { ++edits; });
        view->show();
        drive::settle();
    }
    QComboBox *picker(const char *name, Here at = {}) const
    {
        return need<QComboBox>(view, QLatin1String(name), at);
    }
    QStringList entries(const char *name, Here at = {}) const { return drive::entries(picker(name, at)); }
    void choose(const char *name, const QString &label, Here at = {}) { drive::choose(picker(name, at), label, at); }
    bool clientEnabled(Here at = {}) const { return picker("relationClient", at)->isEnabled(); }
};

} // namespace

TEST_F(Panel, OffersTheUnarchivedRecordsAndWhatIsChosen)
{
    project = uuidText(antigo.id); // archived, with a client: it still locks
    client = uuidText(velha.id);
    task = uuidText(solta.id);     // set before showing: not of the project, and kept
    show();
    EXPECT_EQ(entries("relationClient"), (QStringList{"Sem cliente", "Ana", "Bruno", "Velha"}));
    EXPECT_EQ(entries("relationProject"), (QStringList{"Sem projeto", "Site", "Livre", "Antigo"}));
    EXPECT_EQ(entries("relationTask"), (QStringList{"Sem tarefa", "Solta"}));
    EXPECT_EQ(picker("relationTask")->currentText(), QStringLiteral("Solta"));
    EXPECT_EQ(picker("relationClient")->currentText(), QStringLiteral("Velha")); // no reaction on showing
    EXPECT_FALSE(clientEnabled());

    choose("relationProject", QStringLiteral("Sem projeto"));
    EXPECT_EQ(client, uuidText(velha.id));
    EXPECT_EQ(task, uuidText(solta.id));
    EXPECT_TRUE(clientEnabled());
    EXPECT_EQ(entries("relationProject"), (QStringList{"Sem projeto", "Site", "Livre"}));
    EXPECT_EQ(entries("relationTask"), (QStringList{"Sem tarefa", "Capa", "Solta", "Rascunho", "Órfã"}));

    choose("relationClient", QStringLiteral("Ana"));
    EXPECT_EQ(entries("relationClient"), (QStringList{"Sem cliente", "Ana", "Bruno"}));
    EXPECT_EQ(task, uuidText(solta.id));
    EXPECT_TRUE(project.isEmpty());
    EXPECT_EQ(edits, 2);
}

TEST_F(Panel, ATaskBringsInItsProjectAndThatProjectsClient)
{
    show();
    client = uuidText(bruno.id);
    view->refresh();
    choose("relationTask", QStringLiteral("Capa"));
    EXPECT_EQ(project, uuidText(site.id));
    EXPECT_EQ(client, uuidText(ana.id));
    EXPECT_EQ(task, uuidText(capa.id)); // the project's reaction keeps a task of that project
    EXPECT_FALSE(clientEnabled());

    choose("relationProject", QStringLiteral("Sem projeto"));
    choose("relationTask", QStringLiteral("Rascunho")); // a project without a client empties it
    EXPECT_EQ(project, uuidText(livre.id));
    EXPECT_TRUE(client.isEmpty());
    EXPECT_TRUE(clientEnabled());

    choose("relationProject", QStringLiteral("Sem projeto"));
    choose("relationClient", QStringLiteral("Bruno"));
    choose("relationTask", QStringLiteral("Solta")); // no project: nothing else moves
    EXPECT_TRUE(project.isEmpty());
    EXPECT_EQ(client, uuidText(bruno.id));
    choose("relationTask", QStringLiteral("Sem tarefa"));
    EXPECT_TRUE(project.isEmpty());
    EXPECT_EQ(client, uuidText(bruno.id));

    // A task whose project is gone: the id comes in, nothing is shown for it.
    choose("relationTask", QStringLiteral("Órfã"));
    EXPECT_EQ(project, uuidText(*orfa.projectID));
    EXPECT_TRUE(client.isEmpty());
    EXPECT_EQ(picker("relationProject")->currentIndex(), -1);
}

TEST_F(Panel, AProjectBringsInItsClientAndDropsATaskOfAnotherProject)
{
    show();
    choose("relationClient", QStringLiteral("Bruno"));
    choose("relationTask", QStringLiteral("Solta"));
    choose("relationProject", QStringLiteral("Livre")); // no client: the chosen one stays
    EXPECT_EQ(client, uuidText(bruno.id));
    EXPECT_TRUE(task.isEmpty()); // a task without a project goes
    EXPECT_TRUE(clientEnabled());
    EXPECT_EQ(entries("relationTask"), (QStringList{"Sem tarefa", "Rascunho"}));

    choose("relationTask", QStringLiteral("Rascunho"));
    choose("relationProject", QStringLiteral("Site"));
    EXPECT_EQ(client, uuidText(ana.id));
    EXPECT_TRUE(task.isEmpty());
    EXPECT_FALSE(clientEnabled());
    choose("relationTask", QStringLiteral("Capa"));
    choose("relationProject", QStringLiteral("Site")); // the same pick changes nothing
    EXPECT_EQ(task, uuidText(capa.id));

    // The embedding editor's own changes run the same reactions, the task's
    // first: the project's reaction alone would drop the task.
    choose("relationProject", QStringLiteral("Sem projeto"));
    choose("relationTask", QStringLiteral("Solta"));
    view->setSelections(uuidText(livre.id), QString(), uuidText(capa.id));
    EXPECT_EQ(project, uuidText(site.id));
    EXPECT_EQ(client, uuidText(ana.id));
    EXPECT_EQ(task, uuidText(capa.id));
    view->setProject(QStringLiteral("not an id"));
    EXPECT_EQ(task, uuidText(capa.id));
    EXPECT_TRUE(clientEnabled());
}

TEST_F(Panel, ASpaceWithoutClientsOffersOnlyNone)
{
    data.clients.reset();
    show();
    EXPECT_EQ(entries("relationClient"), QStringList{"Sem cliente"});
    EXPECT_EQ(picker("relationClient")->currentText(), QStringLiteral("Sem cliente"));
    EXPECT_EQ(picker("relationClient")->accessibleName(), QStringLiteral("Cliente"));
}

// A choice the arrows make, the lists refilled as they react, is said on
// the list that has the keyboard: a reader hears the task it came to.
TEST_F(Panel, AChoiceMadeByTheArrowsIsSaid)
{
    show();
    drive::activate(view.get());
    QComboBox *tasks = picker("relationTask");
    tasks->setFocus(Qt::TabFocusReason);
    drive::key(tasks, Qt::Key_Down);
    EXPECT_EQ(tasks->currentText(), QStringLiteral("Capa"));
    drive::settle();
    EXPECT_EQ(drive::heard(), QStringLiteral("Capa"));
    EXPECT_EQ(task, uuidText(capa.id));
    EXPECT_EQ(picker("relationProject")->currentText(), QStringLiteral("Site"));
}
