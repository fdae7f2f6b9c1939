#include "testing.h"
#include "drive.h"

#include "core/identity.h"
#include "dashboard/views/template_view.h"
#include "ui/date_field.h"
#include "world/store.h"
#include "writes.h"

#include <QComboBox>
#include <QLabel>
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
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        resting.suspended = true;
        WorkTask drawn(QStringLiteral("Desenho"));
        drawn.agentID = resting.id;
        drawn.owner = resting.name;
        WorkTask built(QStringLiteral("Montagem"));
        built.agentID = working.id;
        built.owner = working.name;
        templ = ProjectTemplate(QStringLiteral("Montra"), {drawn, built}, clock.now());
        ASSERT_TRUE(committed(*store, [&](World &w) {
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
    ASSERT_TRUE(updated(*store, [](WorkspaceData &d) { d.templates = QList<ProjectTemplate>(); }));
    drive::settle();
    panel->create();
    EXPECT_TRUE(store->world().workspace().projects.isEmpty());
    EXPECT_EQ(find<QLineEdit>("templateProjectName")->text(), QStringLiteral("Montra"));

    // The space disappears from the campus under the panel.
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.templates = QList<ProjectTemplate>{templ}; }));
    drive::settle();
    drive::choose(find<QComboBox>("templatePicker"), QStringLiteral("Montra"));
    ASSERT_TRUE(committed(*store, [](World &w) { w.space(*w.activeSpaceID)->id = newId(); }));
    drive::click(find<QPushButton>("createFromTemplate"));
    ASSERT_TRUE(store->error());
    EXPECT_EQ(*store->error(), QStringLiteral("O espaço de destino já não existe."));
    EXPECT_TRUE(find<QLineEdit>("templateProjectName")->text().isEmpty());
}

// The first deadline is written and typed day/month/year, as every other
// date field of the program; the day typed is the day the tasks move to,
// and a text that is no day makes nothing, its field saying why.
TEST_F(TemplatePanel, TheFirstDeadlineTakesTheDayTypedOrSaysWhyNot)
{
    ASSERT_TRUE(updated(*store, [&](WorkspaceData &d) { d.templates->first().tasks.first().due = clock.now(); }));
    drive::settle();
    auto *first = find<Kit::DateField>("templateFirstDeadline");
    EXPECT_EQ(first->text(), QStringLiteral("13/12/2026"));

    const struct {
        const char *typed;
        QDate day;
        const char *refusal;
    } rows[] = {
        {"05012027", QDate(2027, 1, 5), ""},
        {"5/1/27", QDate(2027, 1, 5), ""},
        {"30 out. 2027", QDate(2027, 10, 30), ""},
        {"31/02/2027", {}, "O dia 31 não existe em fevereiro de 2027, que tem 28 dias."},
        {"30 oct 2027", {}, "Não é uma data. Escreve dia/mês/ano, por exemplo 05/01/2027."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        const qsizetype before = store->world().workspace().tasks.size();
        drive::retype(first, QString::fromUtf8(row.typed));
        fill(QStringLiteral("Montra"));
        drive::click(find<QPushButton>("createFromTemplate"));
        const WorkspaceData d = store->world().workspace();
        auto *line = find<QLabel>("templateFirstDeadlineRefusal");
        if (row.day.isValid()) {
            ASSERT_EQ(d.tasks.size(), before + 2);
            EXPECT_EQ(d.tasks.at(before).due, Days::local(row.day.year(), row.day.month(), row.day.day(), 10));
            EXPECT_FALSE(line->isVisible());
            continue;
        }
        EXPECT_EQ(d.tasks.size(), before);
        EXPECT_TRUE(line->isVisible());
        EXPECT_EQ(line->text(), QString::fromUtf8(row.refusal));
        EXPECT_EQ(first->text(), QString::fromUtf8(row.typed));
        find<QLineEdit>("templateProjectName")->clear();
    }
}

} // namespace
