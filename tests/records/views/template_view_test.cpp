#include "testing.h"
#include "drive.h"

#include "core/identity.h"
#include "records/views/template_view.h"
#include "world/store.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// The panel on its own over a fresh store whose active space holds one
// template with a task for an agent that is now suspended and one for an
// agent still at work.
struct TemplatePanel : ::testing::Test, Lookups<> {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    std::unique_ptr<Store> store;
    std::unique_ptr<TemplateView> panel;
    Bot resting{QStringLiteral("Rita"), QStringLiteral("Design"), QString(), QStringLiteral("Lima"), QString()};
    Bot working{QStringLiteral("Rui"), QStringLiteral("Produção"), QString(), QStringLiteral("Azul"), QString()};
    ProjectTemplate templ;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        ASSERT_FALSE(store->error());
        resting.suspended = true;
        WorkTask drawn(QStringLiteral("Desenho"));
        drawn.agentID = resting.id;
        drawn.owner = resting.name;
        WorkTask built(QStringLiteral("Montagem"));
        built.agentID = working.id;
        built.owner = working.name;
        templ = ProjectTemplate(QStringLiteral("Montra"), {drawn, built}, clock.now());
        ASSERT_TRUE(store->commit([&](World &w) {
            w.bots = {resting, working};
            w.work->templates = QList<ProjectTemplate>{templ};
        }));
        panel = std::make_unique<TemplateView>(*store);
        panel->setExpanded(true);
        panel->show();
        drive::settle();
    }
    const QObject *lookIn() const override { return panel.get(); }
    void fill(const QString &name)
    {
        drive::choose(find<QComboBox>("templatePicker"), QStringLiteral("Montra"));
        drive::type(find<QLineEdit>("templateProjectName"), name);
    }
};

TEST_F(TemplatePanel, SuspendedAgentsHandTheirTasksToTheUser)
{
    fill(QStringLiteral("Montra de janeiro"));
    drive::click(find<QPushButton>("createFromTemplate"));
    const WorkspaceData d = store->world().workspace();
    ASSERT_EQ(d.tasks.size(), 2);
    EXPECT_FALSE(d.tasks[0].agentID);
    EXPECT_EQ(d.tasks[0].owner, QStringLiteral("Tu"));
    EXPECT_EQ(d.tasks[1].agentID, working.id);
    EXPECT_EQ(d.tasks[1].owner, QStringLiteral("Rui"));
    EXPECT_FALSE(d.projects.last().clientID);
}

// A template that is gone by the time of the press makes the button do
// nothing; a refused commit still empties the name.
TEST_F(TemplatePanel, AGoneTemplateDoesNothingAndARefusalEmptiesTheName)
{
    fill(QStringLiteral("Montra"));
    ASSERT_TRUE(store->updateWorkspace([](WorkspaceData &d) { d.templates = QList<ProjectTemplate>(); }));
    drive::settle();
    panel->create();
    EXPECT_TRUE(store->world().workspace().projects.isEmpty());
    EXPECT_EQ(find<QLineEdit>("templateProjectName")->text(), QStringLiteral("Montra"));

    // The space disappears from the campus under the panel.
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.templates = QList<ProjectTemplate>{templ}; }));
    drive::settle();
    drive::choose(find<QComboBox>("templatePicker"), QStringLiteral("Montra"));
    ASSERT_TRUE(store->commit([](World &w) { w.space(*w.activeSpaceID)->id = newId(); }));
    drive::click(find<QPushButton>("createFromTemplate"));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(*store->error(), QStringLiteral("O espaço de destino já não existe."));
    EXPECT_TRUE(find<QLineEdit>("templateProjectName")->text().isEmpty());
}

// The first deadline is written and typed day/month/year, as every other
// date field of the program; the day typed is the day the tasks move to.
TEST_F(TemplatePanel, TheFirstDeadlineReadsAndTakesDayMonthYear)
{
    ASSERT_TRUE(store->updateWorkspace([&](WorkspaceData &d) { d.templates->first().tasks.first().due = clock.now(); }));
    drive::settle();
    auto *first = find<QDateEdit>("templateFirstDeadline");
    EXPECT_EQ(first->text(), QStringLiteral("13/12/2026"));
    first->setFocus();
    first->setSelectedSection(QDateTimeEdit::DaySection);
    drive::type(first, QStringLiteral("05012027")); // each part moves on to the next when full
    EXPECT_EQ(first->text(), QStringLiteral("05/01/2027"));
    EXPECT_EQ(first->date(), QDate(2027, 1, 5));

    fill(QStringLiteral("Montra de janeiro"));
    drive::click(find<QPushButton>("createFromTemplate"));
    const WorkspaceData d = store->world().workspace();
    ASSERT_EQ(d.tasks.size(), 2);
    EXPECT_EQ(d.tasks.first().due, Days::local(2027, 1, 5, 10));
}

} // namespace
