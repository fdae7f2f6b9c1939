// The team editor as the user drives it: opening on the first agent,
// editing and saving through the confirmation, a new agent with its
// checks, "Executar função agora" once per press and never for a
// suspended agent, and a desk recorded under the stored name.
#include "runner_fixture.h"
#include "drive.h"

#include "agents/local_function.h"
#include "shared/views/people_view.h"
#include "dashboard/views/team_overview_view.h"
#include "records/client.h"
#include "writes.h"

#include <QApplication>
#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// Drives the team editor over the store that RunnerFixture sets up. The sheet starts out null and
// is made by open() rather than by a SetUp, so a test can first change the world it is to open on.
struct PeopleViewTest : RunnerFixture, Lookups<> {
    std::unique_ptr<PeopleView> sheet;
    void open()
    {
        sheet = std::make_unique<PeopleView>(*store);
        sheet->show();
        drive::settle();
    }
    // The sheet was made over *store, so it has to go before the base fixture takes its own things
    // down.
    void TearDown() override
    {
        sheet.reset();
        RunnerFixture::TearDown();
    }
    // The root under which find, every and lacks search. It is null until open() has run, so a
    // test calls open() before looking anything up.
    const QObject *lookIn() const override { return sheet.get(); }
    QString text(const QString &name, Here at = {}) { return find<QLabel>(name, at)->text(); }
    // Changes a field by key presses, as a user would: select everything, delete it, then type the
    // new text. A missing field ends this helper but not the calling test, since a gtest ASSERT
    // returns from the function it stands in.
    void retype(const QString &field, const QString &text)
    {
        auto *edit = find<QLineEdit>(field);
        ASSERT_TRUE(edit) << field.toStdString();
        edit->selectAll();
        drive::key(edit, Qt::Key_Delete);
        drive::type(edit, text);
    }
    // Presses a button of the alert that is showing.
    void answer(const QString &alert, const QString &button, Here at = {})
    {
        QMessageBox *box = nullptr;
        // An alert shown as a window of its own is among the application's top-level widgets. The
        // visibility test passes over a hidden box that still has the same name.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == alert && w->isVisible())
                box = qobject_cast<QMessageBox *>(w);
        // Otherwise the alert is looked for below the sheet. With none there, value(0) gives null
        // and required() gets the alert's name to report.
        if (!box)
            box = every<QMessageBox>(sheet.get(), alert).value(0);
        drive::click(find<QPushButton>(required(box, QStringLiteral("the alert ") + alert, at), button, at), at);
        drive::settle();
    }
    // The whole way to a save: the button raises the confirmation, and the confirmation's own
    // button lets it go on. The save button has to be enabled first, as a disabled one raises no
    // alert. A refused draft goes this way too, and its reason is then read from peopleMessage.
    void saveThroughConfirmation()
    {
        drive::click(find<QPushButton>(QStringLiteral("peopleSave")));
        answer(QStringLiteral("peopleSaveConfirmation"), QStringLiteral("peopleConfirmSave"));
    }
    // Finds an agent by id, which stays the same when the name changes. The pointer leads into the
    // store's own list, so fetch it again after a further change instead of keeping it.
    const Bot *stored(const QUuid &id)
    {
        for (const Bot &b : store->world().bots)
            if (b.id == id)
                return &b;
        return nullptr;
    }
};

} // namespace

TEST_F(PeopleViewTest, OpensOnTheFirstAgentAndSavesTheDraftAfterTheConfirmation)
{
    open();
    EXPECT_EQ(text(QStringLiteral("peopleTitle")), QStringLiteral("Editar funcionário"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("peopleName"))->text(), QStringLiteral("Marta"));
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("peopleRemove")));

    // Two spaces before and one after: the stored name, the log line and the list row below must
    // all show it trimmed.
    retype(QStringLiteral("peopleName"), QStringLiteral("  Marta Silva "));
    auto *outfit = find<QComboBox>(QStringLiteral("peopleOutfit"));
    outfit->setCurrentText(QStringLiteral("Terracota"));
    // Setting the text from code moves the index, but QComboBox emits activated for a user's
    // choice alone. The test emits it by hand so that the draft takes the new outfit.
    Q_EMIT outfit->activated(outfit->currentIndex());
    saveThroughConfirmation();

    const Bot *marta2 = stored(marta.id);
    ASSERT_TRUE(marta2);
    EXPECT_EQ(marta2->name, QStringLiteral("Marta Silva"));
    EXPECT_EQ(marta2->color, QStringLiteral("Terracota"));
    // The line joins the trimmed name with the department, which the test never touched.
    EXPECT_EQ(store->world().decisions.last(), QStringLiteral("RH · perfil guardado: Marta Silva, Design."));
    EXPECT_EQ(text(QStringLiteral("peopleMessage")), QStringLiteral("Perfil guardado."));
    // The list shows the stored name.
    auto *row = find<QPushButton>(QStringLiteral("peopleAgent:") + marta.id.toString(QUuid::WithoutBraces));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->accessibleName(), QStringLiteral("Marta Silva"));
}

TEST_F(PeopleViewTest, ANewAgentIsCheckedBeforeItIsStored)
{
    // Gives Marta a function and so a run button. Without it, the button's absence from the new
    // agent's form further down would prove nothing.
    editAgent([](Bot &b) { b.localFunction = LocalFunction::deadlines; });
    open();
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("peopleRunNow"))); // Marta's, not the new agent's
    drive::click(find<QPushButton>(QStringLiteral("peopleNewAgent")));
    EXPECT_EQ(text(QStringLiteral("peopleTitle")), QStringLiteral("Novo funcionário"));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("peopleDepartment"))->text(), QStringLiteral("Design"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("peopleSave"))->isEnabled());
    EXPECT_TRUE(lacks<QPushButton>(QStringLiteral("peopleRunNow")));

    retype(QStringLiteral("peopleName"), QStringLiteral("   "));
    // With the role filled in, the blank name is what still keeps the save button disabled.
    retype(QStringLiteral("peopleRole"), QStringLiteral("Textos"));
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("peopleSave"))->isEnabled()); // blank name

    // Differs from the stored Marta in its capital alone, and still counts as the same name.
    // Unlike a blank name it does not disable the button: the refusal comes after the
    // confirmation.
    retype(QStringLiteral("peopleName"), QStringLiteral("marta"));
    saveThroughConfirmation();
    EXPECT_EQ(text(QStringLiteral("peopleMessage")), QStringLiteral("Já existe um agente com este nome."));
    retype(QStringLiteral("peopleName"), QStringLiteral("Tu\n"));
    saveThroughConfirmation();
    EXPECT_EQ(text(QStringLiteral("peopleMessage")), QStringLiteral("Este nome está reservado a uma personagem principal."));
    // Both refusals left the world as it was, with Marta alone in it.
    EXPECT_EQ(store->world().bots.size(), 1);

    // The draft outlives the refusals: the name is typed again, while the role entered above
    // stays.
    retype(QStringLiteral("peopleName"), QStringLiteral("Bea"));
    saveThroughConfirmation();
    ASSERT_EQ(store->world().bots.size(), 2);
    EXPECT_EQ(store->world().bots.last().name, QStringLiteral("Bea"));
    // A new agent gets a desk in the same save, recorded under its name.
    EXPECT_TRUE(store->world().workstations->contains(QStringLiteral("Bea")));
    // The form has gone over from creating to editing, so a further save would concern Bea and not
    // add a third agent.
    EXPECT_EQ(text(QStringLiteral("peopleTitle")), QStringLiteral("Editar funcionário"));
}

TEST_F(PeopleViewTest, RunningTheFunctionNowRunsItOncePerPress)
{
    // A monthly routine of the client for Marta: one new plan the first time.
    edit([&](WorkspaceData &d) { d.routines = QList<MonthlyRoutine>{MonthlyRoutine(ana.id, marta.id)}; });
    editAgent([](Bot &b) { b.localFunction = LocalFunction::monthlyPlanning; });
    open();
    auto *run = find<QPushButton>(QStringLiteral("peopleRunNow"));
    ASSERT_TRUE(run);
    drive::click(run);
    drive::settle();
    EXPECT_EQ(text(QStringLiteral("peopleMessage")), QStringLiteral("Função executada. O resultado está no histórico abaixo."));
    // The message above would read the same after two runs. The report tells them apart: it is the
    // last one, and a second run would find the month's plan already made.
    EXPECT_TRUE(text(QStringLiteral("peopleLastReport")).startsWith(QStringLiteral("1 novos planeamentos criados")))
        << text(QStringLiteral("peopleLastReport")).toStdString();

    // Suspended in the draft: the button goes away before any save.
    drive::click(find<QCheckBox>(QStringLiteral("peopleSuspended")));
    drive::settle();
    EXPECT_TRUE(lacks<QPushButton>(QStringLiteral("peopleRunNow")));
}

TEST_F(PeopleViewTest, ADeskIsRecordedUnderTheStoredNameAndCoreLooksAreSaved)
{
    // Removes the whole desk record, not just Marta's entry, so adding a desk below also has to
    // create the record.
    ASSERT_TRUE(committed(*store, [](World &w) { w.workstations.reset(); }));
    open();
    // Typed but not saved. The desk must go under Marta, the name the store knows, and not under
    // the draft's Martinha.
    retype(QStringLiteral("peopleName"), QStringLiteral("Martinha "));
    EXPECT_EQ(text(QStringLiteral("peopleStationLine")), QStringLiteral("Sem posto atribuído"));
    drive::click(find<QPushButton>(QStringLiteral("peopleAddStation")));
    drive::settle();
    ASSERT_TRUE(store->world().workstations);
    EXPECT_EQ(store->world().workstations->keys(), QList<QString>{QStringLiteral("Marta")});
    EXPECT_EQ(text(QStringLiteral("peopleStationLine")), QStringLiteral("Posto de trabalho atribuído"));

    EXPECT_TRUE(find<QCheckBox>(QStringLiteral("peopleSuspended"))); // an agent's, not a core person's
    drive::click(find<QPushButton>(QStringLiteral("peopleCore:Arquiteto")));
    EXPECT_EQ(text(QStringLiteral("peopleTitle")), QStringLiteral("Arquiteto"));
    EXPECT_TRUE(lacks<QLineEdit>(QStringLiteral("peopleName")));
    EXPECT_TRUE(lacks<QCheckBox>(QStringLiteral("peopleSuspended")));
    // Read before the click, so the test holds whichever way the glasses are set to begin with.
    const bool glasses = store->world().environment().architect.glasses;
    drive::click(find<QCheckBox>(QStringLiteral("peopleGlasses")));
    saveThroughConfirmation();
    EXPECT_EQ(store->world().environment().architect.glasses, !glasses);
}

// Works on a view of its own and never calls open(). The sheet stays null, so lookups here name
// their root, &view, instead of going through lookIn().
TEST_F(PeopleViewTest, TheTeamOverviewRunsRemovesAndRestores)
{
    editAgent([](Bot &b) { b.localFunction = LocalFunction::briefing; });
    TeamOverviewView view(*store);
    view.resize(800, 700);
    view.show();
    drive::settle();
    // The id without braces ends the object names of the agent's run, report, remove, restore and
    // state widgets.
    const QString key = marta.id.toString(QUuid::WithoutBraces);
    drive::click(need<QPushButton>(&view, QStringLiteral("teamRun:") + key));
    drive::settle();
    EXPECT_EQ(store->message(), QStringLiteral("Função de Marta executada. Consulta o resultado abaixo."));
    EXPECT_TRUE(need<QLabel>(&view, QStringLiteral("teamReport:") + key));

    drive::click(need<QPushButton>(&view, QStringLiteral("teamRemove:") + key));
    QMessageBox *box = need<QMessageBox>(&view, QStringLiteral("teamRemoveAlert"));
    drive::click(need<QPushButton>(box, QStringLiteral("teamRemoveConfirm")));
    drive::settle();
    EXPECT_TRUE(store->world().bots.isEmpty());
    // Removing the agent leaves its post in the store, now under Tu.
    EXPECT_EQ(storedPost().owner, QStringLiteral("Tu"));

    // The restore button is looked up after this click, which opens the list of removed agents.
    drive::click(need<QToolButton>(&view, QStringLiteral("teamRemovedToggle")));
    drive::click(need<QPushButton>(&view, QStringLiteral("teamRestore:") + key));
    drive::settle();
    ASSERT_EQ(store->world().bots.size(), 1);
    // The agent returns under the same id, as the key still finds its label, but the desk does not
    // come back with it.
    EXPECT_EQ(need<QLabel>(&view, QStringLiteral("teamState:") + key)->text(), QStringLiteral("Sem posto"));
    // With nobody left in the removed list, its toggle goes as well.
    EXPECT_TRUE(absent<QToolButton>(&view, QStringLiteral("teamRemovedToggle")));
}
