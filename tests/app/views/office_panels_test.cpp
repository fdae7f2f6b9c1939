/*
 * Drives the main window over a real store and checks what the living office, its person panels
 * and the team sheet show and change. Tests commit a change to the store, let the event loop
 * settle so the views catch up, then click as a user would. Results are read back from the content
 * view, the office's residents or the store's world. A sheet opened on the way out of another one
 * comes later, so it is waited for instead of expected at once.
 */
#include "testing.h"
#include "drive.h"

#include "agents/services/runner.h"
#include "app/views/content_view.h"
#include "app/views/main_window.h"
#include "agents/views/agents_screens.h"
#include "app/views/screen_table.h"
#include "architect/views/architect_screens.h"
#include "app/views/station_panel.h"
#include "calendar/services/bridge.h"
#include "office/views/living_office.h"
#include "world/store.h"
#include "writes.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

const QString assistant = QStringLiteral("Assistente executivo");

// The program over the seed world (the personal office: "Tu", "Arquiteto",
// "Recursos Humanos" and the executive assistant at their desks), welcome
// done, shown in the living office.
struct Office : ::testing::Test {
    // The order of the members matters: they are destroyed in reverse, so the window goes before
    // the services it was given by reference, and the store before the clock it points to and its
    // folder.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 4, 20, 9)};
    std::unique_ptr<Store> store;
    std::unique_ptr<AgentRunner> runner;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<MainWindow> window;

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path(), &clock});
        drive::follow(*store);
        runner = std::make_unique<AgentRunner>();
        calendar = std::make_unique<CalendarBridge>();
        window = std::make_unique<MainWindow>(Services{*store, store->clock(), *runner, *calendar});
        window->resize(1200, 800);
        window->show();
        drive::settle();
        // Committed with the window already up, so the change reaches it through the store. It
        // must settle before the toggle is clicked.
        committed(*store, [](World &w) { w.onboardingComplete = true; });
        drive::settle();
        // Switches to the living office, where each test starts. The same button brings a test
        // back from management later on.
        drive::click(button(QStringLiteral("modeToggle")));
    }
    void TearDown() override
    {
        // The window goes first, and the settle after it lets pending events run while the store,
        // runner and calendar still exist.
        window.reset();
        drive::settle();
    }

    ContentView *content() const { return window->content(); }
    // The default `at` is filled in where the helper is called and passed on, so a missing button
    // is reported at the test's line and not in here.
    QPushButton *button(const QString &name, QWidget *in = nullptr,
                        Here at = {}) const
    {
        return need<QPushButton>(in ? in : window.get(), name, at);
    }
    bool isOpen(const QString &name) const { return isShown<QDialog>(window.get(), name); }
    // The sheet `name`, open, or the end of the test.
    QDialog *openSheet(const QString &name, Here at = {}) const { return needShown<QDialog>(window.get(), name, at); }
    QString text(QWidget *in, const QString &name, Here at = {}) const
    {
        return need<QLabel>(in, name, at)->text();
    }
    // Clicks the resident's figure and returns the sheet that shows. An unknown name records a
    // failure and gives null, so callers assert on the result before using it; a sheet that fails
    // to show ends the test in openSheet instead.
    QDialog *openPanel(const QString &name)
    {
        LivingOffice *office = content()->office();
        EXPECT_TRUE(office);
        ResidentFigure *figure = office ? office->figure(name) : nullptr;
        EXPECT_TRUE(figure) << name.toStdString();
        if (!figure)
            return nullptr;
        drive::click(figure);
        return openSheet(QStringLiteral("personSheet"));
    }
    // Texts of the buttons not hidden inside `in`, in the order `every` finds them. isVisibleTo
    // asks about visibility relative to `in`, so the answer does not depend on the panel itself
    // being on screen.
    QStringList buttons(QWidget *in) const
    {
        QStringList out;
        for (QPushButton *b : every<QPushButton>(in))
            if (b->isVisibleTo(in))
                out << b->text();
        return out;
    }
};

} // namespace

TEST_F(Office, TheLivingOfficeShowsTheSpacesResidentsAtTheirDesks)
{
    LivingOffice *office = content()->office();
    ASSERT_TRUE(office);
    EXPECT_TRUE(office->isVisible());
    // Compared as a list, so the order of the figures counts as well as their names.
    EXPECT_EQ(pluck(office->figures(), &ResidentFigure::name),
              (QList<QString>{"Tu", "Arquiteto", "Recursos Humanos", assistant}));
    for (ResidentFigure *f : office->figures())
        EXPECT_EQ(f->status(), QStringLiteral("À secretária")) << f->name().toStdString();
    EXPECT_TRUE(office->beating());
}

TEST_F(Office, AnAgentsPanelLeadsToItsFunctionAndToTheAgentsWork)
{
    committed(*store, [](World &w) {
        WorkTask t(QStringLiteral("Resumo semanal"));
        // The bot's id is what ties the task to the assistant, and is why its panel counts "· 1"
        // below.
        t.agentID = w.bots.first().id;
        t.priority = WorkPriority::urgent;
        w.work->tasks.append(t);
    });
    drive::settle();
    QDialog *panel = openPanel(assistant);
    ASSERT_TRUE(panel);
    EXPECT_EQ(content()->selected(), std::optional<QString>(assistant));
    EXPECT_EQ(text(panel, QStringLiteral("personTitle")), assistant);
    EXPECT_EQ(text(panel, QStringLiteral("personStatus")), QStringLiteral("À secretária"));
    EXPECT_EQ(text(panel, QStringLiteral("personTasksHeader")), QStringLiteral("Tarefas atribuídas · 1"));
    EXPECT_EQ(text(panel, QStringLiteral("personFunction")), QStringLiteral("Assistente executivo · resumo"));
    EXPECT_EQ(buttons(panel), (QStringList{"Ver função e resultado local", "Abrir trabalho dos agentes",
                                           "Voltar à secretária", "Fechar"}));

    drive::click(button(QStringLiteral("openAgentsButton"), panel));
    EXPECT_FALSE(isOpen(QStringLiteral("personSheet")));
    // The click on the figure set the selection; leaving through the link must clear it along with
    // the panel.
    EXPECT_FALSE(content()->selected());
    EXPECT_TRUE(content()->management());
    EXPECT_EQ(content()->dashboardStart(), SectionId::agents);
}

TEST_F(Office, TheUsersPanelListsItsTasksAndSendsItBackToItsDesk)
{
    // Two tasks, but only one is the user's: the first keeps its default owner, while the second
    // names "Receção". The header must therefore say 1 and not 2.
    committed(*store, [](World &w) {
        w.work->tasks.append(WorkTask(QStringLiteral("Ligar ao contabilista")));
        WorkTask reception(QStringLiteral("Na receção"));
        reception.owner = QStringLiteral("Receção");
        w.work->tasks.append(reception);
    });
    drive::settle();
    OfficeLife &life = content()->life();
    const GridCell desk = life.resident(QStringLiteral("Tu"))->cell;
    life.move(QStringLiteral("Tu"), GridCell(desk.x + 1, desk.y), QStringLiteral("A observar"), store->world());
    // The beats are called directly, so the walk need not wait for the office's own timing.
    for (int beat = 0; beat < 5; ++beat)
        content()->office()->beat();
    // The resident must really have left its desk, or sending it back would prove nothing.
    ASSERT_NE(life.resident(QStringLiteral("Tu"))->cell, desk);

    QDialog *panel = openPanel(QStringLiteral("Tu"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(text(panel, QStringLiteral("personStatus")), QStringLiteral("A observar"));
    EXPECT_EQ(text(panel, QStringLiteral("personTasksHeader")), QStringLiteral("Tarefas atribuídas · 1"));
    EXPECT_EQ(buttons(panel), (QStringList{"Voltar à secretária", "Fechar"}));
    drive::click(button(QStringLiteral("backToDeskButton"), panel));
    EXPECT_FALSE(isOpen(QStringLiteral("personSheet")));
    // The click only sends the resident off: where it is heading shows in its destination status
    // and in the last cell of its route, and the walk itself is not awaited.
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->destinationStatus, QStringLiteral("À secretária"));
    EXPECT_EQ(life.resident(QStringLiteral("Tu"))->route.last(), desk);
}

TEST_F(Office, TheArchitectsAndHumanResourcesToolsOpenTheirSheetsOnceThePanelHasGone)
{
    struct Case {
        QString who;
        QString tool;
        QString opens;
    };
    for (const Case &c : {Case{"Arquiteto", "openWorkshopButton", ArchitectViews::editorSheet},
                          Case{"Arquiteto", "personChatButton", ArchitectViews::chatSheet},
                          Case{"Recursos Humanos", "managePeopleButton", AgentsViews::peopleSheet}}) {
        QDialog *panel = openPanel(c.who);
        ASSERT_TRUE(panel) << c.tool.toStdString();
        // Not at once, whatever the machine's speed: the click alone, before
        // the event loop runs, must not present the sheet over the panel.
        drive::press(button(c.tool, panel));
        EXPECT_FALSE(content()->presents(c.opens)) << c.tool.toStdString();
        drive::settle();
        EXPECT_FALSE(isOpen(QStringLiteral("personSheet"))) << c.tool.toStdString();
        // One settle need not be enough for the sheet to come up, so it gets up to 3000 ms before
        // the test ends, naming it.
        drive::until([&] { return content()->presents(c.opens); }, 3000, "the sheet " + c.opens.toStdString());
        // Closes whichever sheet the tool brought, so that the next case starts with none open.
        for (QDialog *open : every<QDialog>(window.get()))
            if (open->isVisible())
                open->reject();
        drive::settle();
        EXPECT_FALSE(content()->presents(c.opens));
        // A tool may have left the window in management, and the next case needs the living office
        // to click its figure.
        if (content()->management())
            drive::click(button(QStringLiteral("modeToggle")));
    }
}

TEST_F(Office, TheTeamSheetAssignsDesksAndAddsWorkstations)
{
    drive::click(button(QStringLiteral("teamButton")));
    auto *team = qobject_cast<StationPanel *>(openSheet(QStringLiteral("teamSheet")));
    ASSERT_TRUE(team);
    // Pickers are looked up by the resident's name, one for each row of the sheet.
    QComboBox *architect = team->picker(QStringLiteral("Arquiteto"));
    QComboBox *hr = team->picker(QStringLiteral("Recursos Humanos"));
    ASSERT_TRUE(architect && hr && team->picker(assistant));
    // Each row offers "Sem posto" and the desks nobody else holds.
    EXPECT_EQ(drive::entries(architect), (QStringList{"Sem posto", "Área comum · 2, 6"}));
    EXPECT_EQ(architect->currentText(), QStringLiteral("Área comum · 2, 6"));

    // Human Resources gives up its desk: the desk is offered to everyone.
    drive::choose(hr, QStringLiteral("Sem posto"));
    EXPECT_FALSE(store->world().workstations->contains(QStringLiteral("Recursos Humanos")));
    EXPECT_TRUE(drive::entries(architect).contains(QStringLiteral("Área comum · 5, 6")));

    // A new workstation is offered in every row; once taken, only in its own.
    const qsizetype desks = store->world().studio->objects.size();
    drive::click(button(QStringLiteral("addStationButton"), team));
    // One workstation is two objects, the desk with its computer and the chair, hence + 2.
    EXPECT_EQ(store->world().studio->objects.size(), desks + 2);
    EXPECT_EQ(store->message(), std::optional<QString>(QStringLiteral("Posto adicionado: secretária com computador e cadeira.")));
    const QString fresh = drive::entries(hr).last();
    // Human Resources now has three choices: "Sem posto", the desk it gave up at 5, 6 and the new
    // one, which comes last.
    EXPECT_EQ(drive::entries(hr).size(), 3);
    drive::choose(architect, fresh);
    EXPECT_EQ(architect->currentText(), fresh);
    EXPECT_FALSE(drive::entries(hr).contains(fresh));

    // Closing resets the living office: "Recursos Humanos" has no desk any more.
    drive::click(button(QStringLiteral("closeButton"), team));
    EXPECT_FALSE(isOpen(QStringLiteral("teamSheet")));
    EXPECT_FALSE(content()->life().resident(QStringLiteral("Recursos Humanos")));
    EXPECT_FALSE(content()->office()->figure(QStringLiteral("Recursos Humanos")));

    // "Gerir equipa, funções e aparência" hands over to the people editor.
    drive::click(button(QStringLiteral("teamButton")));
    // Looked up again after reopening, because the pointer from the first opening belongs to a
    // sheet that has been closed.
    team = qobject_cast<StationPanel *>(openSheet(QStringLiteral("teamSheet")));
    ASSERT_TRUE(team);
    drive::click(button(QStringLiteral("manageTeamButton"), team));
    EXPECT_FALSE(isOpen(QStringLiteral("teamSheet")));
    drive::until([&] { return content()->presents(AgentsViews::peopleSheet); }, 3000, "the people editor");
}

TEST_F(Office, AddingAWorkstationToAFullPlanSaysWhyAndChangesNothing)
{
    // A plant on each cell of a 5 by 5 plan makes 25 objects and leaves no room for a desk or a
    // chair. The same 25 must still be there after the refusal.
    committed(*store, [](World &w) {
        Studio tiny(5, 5);
        for (qint64 y = 0; y < 5; ++y)
            for (qint64 x = 0; x < 5; ++x)
                tiny.objects.append(RoomObject(Furnishing::plant, x, y));
        w.studio = tiny;
    });
    drive::click(button(QStringLiteral("teamButton")));
    QDialog *team = openSheet(QStringLiteral("teamSheet"));
    drive::click(button(QStringLiteral("addStationButton"), team));
    EXPECT_EQ(store->error(), std::optional<QString>(QStringLiteral(
                                  "Não há espaço acessível para mesa e cadeira. Aumenta a planta ou reorganiza o "
                                  "mobiliário na oficina do Arquiteto.")));
    EXPECT_EQ(store->world().studio->objects.size(), 25);
    // A refusal sets the error alone; the message that reports an added workstation must stay
    // empty.
    EXPECT_FALSE(store->message());
}
