/*
 * Drives the workspace editor sheet the way a user would, through widgets looked up by object
 * name, and checks what it shows and what ends up in the store. Each test builds a record, opens
 * the sheet over the fixture's window, then types, picks and clicks through the drive helpers. The
 * sheet is held by a guarded pointer that turns null once it is destroyed, so a null pointer after
 * a save or cancel means the sheet went away, and a live one means the save was refused or is
 * still running. Store changes a test relies on are made before the sheet opens, and widget
 * pointers are good for one sheet only.
 */
#include "campus_fixture.h"
#include "drive.h"

#include "ui/date_field.h"
#include "ui/kit.h"
#include "ui/priority_badge.h"
#include "shared/views/event_relations_view.h"
#include "shared/views/workspace_editor.h"
#include "store_fixtures.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

using drive::choose;
using drive::entries;
using drive::type;

// Keeps one window as the parent for the sheets a test opens. `sheet` is a QPointer, not an owner:
// it goes null by itself when the sheet is deleted, which lets the tests use it as a yes-or-no
// answer after each click.
struct EditorSheet : CampusFixture, Lookups<> {
    QWidget window;
    QPointer<WorkspaceEditor> sheet;
    // Set by the callback handed to the sheet and put back by nothing in the fixture, so a test
    // that opens several sheets and checks it has to reset it itself.
    bool closed = false;

    void SetUp() override
    {
        // The base goes first. The window is then made larger than the tallest sheet (620 by 680
        // against 1050 by 720) and shown, so that it is already on screen when a sheet is
        // presented over it.
        CampusFixture::SetUp();
        window.resize(1050, 720);
        window.show();
    }
    void TearDown() override
    {
        // The sheet was presented on the store, so it goes before the base is torn down. After a
        // test whose sheet already closed the pointer is null, and deleting null does nothing.
        delete sheet.data();
        CampusFixture::TearDown();
    }

    WorkspaceEditor *open(WorkspaceRecord record, std::optional<QUuid> space)
    {
        // The callback captures this fixture, so the sheet must not outlive it. Opening again only
        // repoints `sheet` and does not remove an earlier one here; tests therefore close or
        // delete the first sheet before opening a second.
        sheet = WorkspaceEditor::present(*store, std::move(record), space, &window, [this] { closed = true; });
        drive::settle();
        return sheet;
    }
    WorkspaceEditor *open(WorkspaceRecord record) { return open(std::move(record), studio); }

    // Reads the guarded pointer when asked, so a lookup made after a second open() searches the
    // new sheet and not the one before it.
    const QObject *lookIn() const override { return sheet.data(); }
    // Whether the sheet holds a widget `name` and shows it: a state the
    // sheet is in (many of its parts are made only for some records).
    bool shown(const QString &name) const
    {
        // A part that was never made and a part that is hidden both count as not shown.
        // isVisibleTo asks about visibility relative to the sheet, so the answer depends on the
        // sheet's own layout state and not on whether the window is on screen.
        const QList<QWidget *> found = every(sheet.data(), name);
        return !found.isEmpty() && found.first()->isVisibleTo(sheet);
    }
    // Reads the label whether or not it is visible, so a test that cares about both checks shown()
    // as well. The label has to exist, as the result of find is used at once.
    QString text(const QString &name, Here at = {}) const { return find<QLabel>(name, at)->text(); }

    // Saves a picture of the sheet when OMBREL_SHOT_DIR names a folder.
    void shoot(const QString &file) const
    {
        // With the variable unset the name is empty and nothing is drawn or written, so ordinary
        // runs leave no pictures. The folder has to exist beforehand, since saving a pixmap does
        // not create it.
        const QString dir = qEnvironmentVariable("OMBREL_SHOT_DIR");
        if (dir.isEmpty() || !sheet)
            return;
        sheet->grab().save(dir + QLatin1Char('/') + file);
        // and the whole form, scrolled or not
        for (QScrollArea *form : every<QScrollArea>(sheet, QStringLiteral("editorForm")))
            form->widget()->grab().save(dir + QStringLiteral("/form-") + file);
    }
};

} // namespace

TEST_F(EditorSheet, EachKindHasItsSizeAndItsSlots)
{
    // One row for each kind of record: the height of its sheet, the name it is given on screen and
    // the optional parts it has. `destination` decides between two parts that exclude each other:
    // the picker of spaces for tasks and projects, or a plain label with the space's name for the
    // rest.
    struct Case {
        WorkspaceRecord record;
        int height;
        QString kind;
        bool destination, badge, markdown, manual, relations;
    } cases[] = {
        {WorkTask(QStringLiteral("T")), 680, QStringLiteral("Tarefa"), true, true, false, false, false},
        {WorkProject(QStringLiteral("P")), 500, QStringLiteral("Projeto"), true, false, false, false, false},
        {WorkEvent(QStringLiteral("E"), clock.now()), 500, QStringLiteral("Compromisso"), false, false, false, false,
         true},
        {WorkNote(QStringLiteral("N")), 500, QStringLiteral("Nota"), false, false, true, false, false},
        {WorkInbox(QStringLiteral("I"), Instant{0}), 500, QStringLiteral("Pedido manual"), false, false, false, true, false},
    };
    for (const Case &c : cases) {
        open(c.record);
        ASSERT_TRUE(sheet);
        // Five kinds run through the same checks, so the kind is added to the failure text to tell
        // which one broke.
        const std::string what = c.kind.toStdString();
        EXPECT_TRUE(sheet->isVisible()) << what;
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal) << what;
        EXPECT_EQ(sheet->size(), QSize(620, c.height)) << what;
        // Equal minimum and maximum sizes mean the user cannot resize the sheet; the size checked
        // above is the one it keeps.
        EXPECT_EQ(sheet->minimumSize(), sheet->maximumSize()) << what;
        EXPECT_EQ(text(QStringLiteral("editorKind")), c.kind);
        EXPECT_EQ(shown(QStringLiteral("editorDestination")), c.destination) << what;
        EXPECT_EQ(shown(QStringLiteral("editorSpaceName")), !c.destination) << what;
        if (!c.destination) {
            EXPECT_EQ(text(QStringLiteral("editorSpaceName")), QStringLiteral("Estúdio"));
        }
        EXPECT_EQ(shown(QStringLiteral("editorPriorityBadge")), c.badge) << what;
        EXPECT_EQ(shown(QStringLiteral("editorMarkdownHint")), c.markdown) << what;
        EXPECT_EQ(shown(QStringLiteral("editorManualNote")), c.manual) << what;
        EXPECT_EQ(shown(QStringLiteral("editorRelations")), c.relations) << what;
        EXPECT_FALSE(find(QStringLiteral("editorError"))->isVisibleTo(sheet)) << what;
        // Cancelling ends each round, so the next kind opens with no sheet left over from this
        // one.
        drive::click(find<QPushButton>(QStringLiteral("editorCancel")));
        EXPECT_FALSE(sheet) << what;
        EXPECT_TRUE(closed);
        // Left true, this would let the next kind pass the check above even if its callback never
        // ran.
        closed = false;
    }
}

TEST_F(EditorSheet, AStoredRecordKeepsItsSpaceAndANewOneCanMove)
{
    open(a);
    auto *destination = find<QComboBox>(QStringLiteral("editorDestination"));
    // The picker is still there for a record that already belongs to a space, but disabled: the
    // record can be read and edited, not moved.
    EXPECT_FALSE(destination->isEnabled());
    EXPECT_EQ(destination->currentText(), QStringLiteral("Estúdio"));
    EXPECT_EQ(text(QStringLiteral("editorDestinationCaption")),
              QStringLiteral("Este registo pertence a este espaço. A equipa e os projetos são locais."));
    // Deleted directly, without saving or cancelling. This also ends the widgets inside, so
    // `destination` is looked up again after the next open.
    delete sheet.data();

    WorkTask t(QStringLiteral("Nova"));
    // The new task starts with a project and an agent of the studio, so that moving it to another
    // space has something to drop.
    t.projectID = livre.id;
    t.agentID = marta.id;
    open(t);
    destination = find<QComboBox>(QStringLiteral("editorDestination"));
    EXPECT_TRUE(destination->isEnabled());
    EXPECT_EQ(entries(destination), (QStringList{QStringLiteral("Gabinete pessoal"), QStringLiteral("Estúdio")}));
    EXPECT_EQ(text(QStringLiteral("editorDestinationCaption")),
              QStringLiteral("Será guardado em Estúdio, com acesso à equipa desse espaço."));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("editorProject"))->currentText(), QStringLiteral("Livre"));

    // Moving the task rebuilds what depends on the space: the studio's project and agent do not go
    // along, so the pickers fall back to "Sem projeto" and "Eu", and the caption names the new
    // space.
    choose(destination, QStringLiteral("Gabinete pessoal"));
    EXPECT_EQ(text(QStringLiteral("editorDestinationCaption")),
              QStringLiteral("Será guardado em Gabinete pessoal, com acesso à equipa desse espaço."));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("editorProject"))->currentText(), QStringLiteral("Sem projeto"));
    auto *assignment = find<QComboBox>(QStringLiteral("editorAssignment"));
    EXPECT_EQ(assignment->currentText(), QStringLiteral("Eu"));
    // The last receiver is now an agent of the chosen space, which shows that the list itself was
    // replaced and not just the selection.
    EXPECT_EQ(entries(assignment).last(),
              QStringLiteral("Assistente executivo · Prioridades, briefing e preparação de trabalho"));

    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_FALSE(sheet);
    // The sheet was opened for the studio, yet the record is found in the office: the space picked
    // at the time of saving decides where it goes.
    EXPECT_TRUE(storedTask(t.id, office));
    EXPECT_EQ(store->message(), QStringLiteral("Tarefa guardado em Gabinete pessoal."));
}

TEST_F(EditorSheet, TheReceiverPickerShowsEntriesAndNeverItsMarkers)
{
    WorkTask old(QStringLiteral("Antiga"));
    // An owner that is only a name, with no agent behind it. The sheet offers it as an extra
    // entry, marked as an earlier record, so opening the task does not silently give it to someone
    // else.
    old.owner = QStringLiteral("Joana");
    open(old);
    auto *assignment = find<QComboBox>(QStringLiteral("editorAssignment"));
    EXPECT_EQ(entries(assignment),
              (QStringList{QStringLiteral("Eu"), QStringLiteral("Receção · aguardar distribuição"),
                           QStringLiteral("Joana · registo anterior"), QStringLiteral("Marta · Design")}));
    EXPECT_EQ(assignment->currentText(), QStringLiteral("Joana · registo anterior"));
    // The entry's data holds an internal marker while its text holds the person's name. Code that
    // reads the choice has to use the data, and the marker must not turn up among the texts
    // checked above.
    EXPECT_EQ(assignment->currentData().toString(), WorkspaceEditorModel::legacy());
    EXPECT_FALSE(shown(QStringLiteral("editorAssignmentNote")));
    EXPECT_FALSE(shown(QStringLiteral("editorNoAgents")));

    choose(assignment, QStringLiteral("Receção · aguardar distribuição"));
    // The earlier owner is offered only while it is the choice. Once another receiver is picked
    // the entry leaves the list, so it cannot be picked again in this sheet.
    EXPECT_FALSE(entries(assignment).contains(QStringLiteral("Joana · registo anterior")));
    EXPECT_EQ(text(QStringLiteral("editorAssignmentNote")),
              QStringLiteral(
                  "Fica na fila de triagem deste espaço. A distribuição pelo rececionista ainda não é automática."));

    choose(assignment, QStringLiteral("Marta · Design"));
    // For an agent the data is the text of its id, where the earlier owner had a marker.
    EXPECT_EQ(assignment->currentData().toString(), uuidText(marta.id));
    EXPECT_EQ(text(QStringLiteral("editorAssignmentNote")),
              QStringLiteral("A tarefa ficará atribuída a este agente. Em Agentes, podes rever o contexto e iniciar "
                             "uma proposta em texto."));
    delete sheet.data();

    // A suspended agent still chosen, and the only agent at work leaving.
    WorkTask suspended(QStringLiteral("Texto"));
    suspended.agentID = rui.id;
    // The first agent of the studio is Marta. Removing her has to be committed before the sheet
    // opens, so that the receivers are built without her and no active agent is left.
    ASSERT_TRUE(committed(*store, [&](World &w) { w.bots.removeFirst(); }));
    open(suspended);
    assignment = find<QComboBox>(QStringLiteral("editorAssignment"));
    // Being suspended does not take away the agent a task already has: it stays selected, with its
    // state in the text, while the hint about having no active agents is shown beside it.
    EXPECT_EQ(assignment->currentText(), QStringLiteral("Rui · suspenso"));
    EXPECT_TRUE(shown(QStringLiteral("editorAssignmentNote")));
    EXPECT_EQ(text(QStringLiteral("editorNoAgents")),
              QStringLiteral(
                  "Ainda não há agentes ativos neste espaço. Cria-os em Equipa e postos → Editar perfis e aparência."));
    EXPECT_TRUE(shown(QStringLiteral("editorNoAgents")));

    // The priority badge follows the picker; the deadline picker its toggle.
    choose(find<QComboBox>(QStringLiteral("editorPriority")), QStringLiteral("Urgente"));
    EXPECT_EQ(find<PriorityBadge>(QStringLiteral("editorPriorityBadge"))->text(), QStringLiteral("Urgente"));
    EXPECT_FALSE(shown(QStringLiteral("editorDue")));
    // The date picker is not shown until this box is ticked, and it then starts with a date
    // already in it, so ticking alone is enough to give a deadline.
    drive::click(find<QCheckBox>(QStringLiteral("editorHasDate")));
    EXPECT_TRUE(shown(QStringLiteral("editorDue")));
    EXPECT_EQ(find<Kit::DateField>(QStringLiteral("editorDue"))->date(), QDate(2026, 12, 13));
}

TEST_F(EditorSheet, ChecklistAndCommentCountsFollowEachChange)
{
    WorkTask t(QStringLiteral("Passos"));
    // Three steps with one done, which the heading sums up as 1/3. The task itself is never put in
    // the store, which the last check of this test depends on.
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("um"), true), WorkCheck(QStringLiteral("dois")),
                                WorkCheck(QStringLiteral("três"))};
    open(t);
    auto *checklist = find<QToolButton>(QStringLiteral("editorChecklist"));
    auto *comments = find<QToolButton>(QStringLiteral("editorComments"));
    EXPECT_EQ(checklist->text(), QStringLiteral("Checklist · 1/3"));
    EXPECT_EQ(comments->text(), QStringLiteral("Comentários · 0"));
    EXPECT_FALSE(shown(QStringLiteral("editorNewCheck"))); // groups start closed

    drive::click(checklist);
    ASSERT_TRUE(shown(QStringLiteral("editorNewCheck")));
    // The steps are numbered from zero in their object names, so this is the second one, "dois".
    // Ticking it moves the count from 1/3 to 2/3 without a save.
    drive::click(find<QCheckBox>(QStringLiteral("editorCheck1")));
    EXPECT_EQ(checklist->text(), QStringLiteral("Checklist · 2/3"));

    auto *add = find<QPushButton>(QStringLiteral("editorAddCheck"));
    auto *step = find<QLineEdit>(QStringLiteral("editorNewCheck"));
    // Blanks alone do not make a step, so the button stays disabled. They also stay in the field,
    // and the next text is typed after them.
    type(step, QStringLiteral("   "));
    EXPECT_FALSE(add->isEnabled());
    drive::key(step, Qt::Key_Return); // Return adds nothing and saves nothing
    EXPECT_TRUE(sheet);
    type(step, QStringLiteral("quatro "));
    ASSERT_TRUE(add->isEnabled());
    drive::click(add);
    EXPECT_TRUE(step->text().isEmpty());
    // A new step starts unticked, so it raises the total and not the number done: 2/3 becomes 2/4.
    EXPECT_EQ(checklist->text(), QStringLiteral("Checklist · 2/4"));
    auto *fourth = find<QCheckBox>(QStringLiteral("editorCheck3"));
    ASSERT_TRUE(fourth);
    // The three blanks typed first are still in front and the trailing one is kept: a step is
    // taken exactly as typed, and blanks only matter for deciding whether there is anything to
    // add.
    EXPECT_EQ(fourth->text(), QStringLiteral("   quatro "));
    EXPECT_FALSE(fourth->isChecked());

    drive::click(comments);
    // Set before the comment is added, because the comment's line carries the time at which it was
    // made; 11:30 on 13 December is what the label has to show.
    clock.set(Days::local(2026, 12, 13, 11, 30));
    type(find<QLineEdit>(QStringLiteral("editorNewComment")), QStringLiteral("Falta a capa"));
    drive::click(find<QPushButton>(QStringLiteral("editorAddComment")));
    EXPECT_EQ(comments->text(), QStringLiteral("Comentários · 1"));
    EXPECT_EQ(text(QStringLiteral("editorComment0")), QStringLiteral("13 de dez. de 2026, 11:30 · Falta a capa"));
    EXPECT_TRUE(find<QLabel>(QStringLiteral("editorComment0"))->textInteractionFlags() & Qt::TextSelectableByMouse);
    shoot(QStringLiteral("task.png"));

    // Cancelling keeps nothing of it.
    drive::click(find<QPushButton>(QStringLiteral("editorCancel")));
    // The task was new, so finding none in the studio proves that neither the steps nor the
    // comment were written along the way.
    EXPECT_FALSE(storedTask(t.id, studio));
}

TEST_F(EditorSheet, ARefusedCompletionShowsTheGatesTextAndStaysOpen)
{
    WorkTask t(QStringLiteral("Fechar"));
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("rever"))};
    putTask(t);
    open(t);
    drive::activate(sheet);
    choose(find<QComboBox>(QStringLiteral("editorStatus")), QStringLiteral("Concluído"));
    auto *save = find<QPushButton>(QStringLiteral("editorSave"));
    // Saving from the keyboard puts the focus on a known widget first. A refusal that belongs to
    // no field has to leave it there, which a click would not show as clearly.
    save->setFocus(Qt::TabFocusReason);
    drive::key(save, Qt::Key_Space);
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(shown(QStringLiteral("editorError")));
    const QString gate = QStringLiteral("Resolve os bloqueios e conclui a checklist antes de terminar a tarefa.");
    EXPECT_EQ(text(QStringLiteral("editorError")), gate);
    // No field answers for it: heard where the keyboard is, the line in
    // sight over the buttons, however the form is scrolled.
    EXPECT_EQ(QApplication::focusWidget(), save);
    EXPECT_EQ(drive::heard(), gate);
    auto *line = find(QStringLiteral("editorError"));
    EXPECT_FALSE(find<QScrollArea>(QStringLiteral("editorForm"))->isAncestorOf(line));
    // The line's rectangle is moved into the sheet's coordinates and has to lie wholly inside.
    // Together with the check above, that the scroll area does not contain it, this means
    // scrolling the form cannot hide it.
    EXPECT_TRUE(sheet->rect().contains(QRect(line->mapTo(sheet, QPoint(0, 0)), line->size())));
    EXPECT_EQ(storedTask(t.id, studio)->status, WorkStatus::todo);

    // The status chosen before the refusal is still in the sheet, so ticking the one open step is
    // all that is missing for the second save to go through.
    drive::click(find<QToolButton>(QStringLiteral("editorChecklist")));
    drive::click(find<QCheckBox>(QStringLiteral("editorCheck0")));
    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedTask(t.id, studio)->status, WorkStatus::done);
    EXPECT_EQ(store->message(), QStringLiteral("Tarefa guardado em Estúdio."));
}

TEST_F(EditorSheet, ADependencyNoLongerOfferedCanBeSwitchedOff)
{
    WorkTask t(QStringLiteral("Espera"));
    // The task is stored with a dependency on an archived task, which the editor would no longer
    // offer for a new choice but still has to show so that it can be removed.
    t.dependencyIDs = QList<QUuid>{b.id};
    putTask(t);
    open(t);
    drive::click(find<QToolButton>(QStringLiteral("editorDependencies")));
    const QString archived = QStringLiteral("editorDependency-") + uuidText(b.id);
    auto *toggle = find<QCheckBox>(archived);
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle->text(), QStringLiteral("B · arquivada"));
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_FALSE(find<QCheckBox>(QStringLiteral("editorDependency-") + uuidText(a.id))->isChecked());

    // Leaving the old dependency ticked is not enough to keep it: the save is refused and the
    // sheet stays open, so `toggle` can still be used below.
    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_EQ(text(QStringLiteral("editorError")), QStringLiteral("Dependência inválida ou fora deste espaço."));
    drive::click(toggle);
    // Once switched off, the archived task has no reason to be listed, so its row goes away and it
    // cannot be ticked again.
    EXPECT_FALSE(shown(archived));
    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_FALSE(sheet);
    EXPECT_EQ(storedTask(t.id, studio)->dependencyIDs, QList<QUuid>{});
}

TEST_F(EditorSheet, AnAppointmentLinksItsWorkAndSaves)
{
    WorkEvent e(QStringLiteral("Sessão"), Days::local(2026, 12, 15, 14));
    open(e);
    // Given only a start, the end is set one hour later: 14:00 leads to 15:00 on the same day.
    EXPECT_EQ(find<Kit::DateTimeField>(QStringLiteral("editorEnd"))->dateTime(),
              QDateTime(QDate(2026, 12, 15), QTime(15, 0)));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("editorRecurrence"))->currentText(), QStringLiteral("Não repetir"));
    // Choosing the task is the only link made by hand. Its project and client follow from it, and
    // the client picker is locked so that it cannot contradict them.
    choose(find<QComboBox>(QStringLiteral("relationTask")), QStringLiteral("A"));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("relationProject"))->currentText(), QStringLiteral("Site"));
    EXPECT_EQ(find<QComboBox>(QStringLiteral("relationClient"))->currentText(), QStringLiteral("Ana"));
    EXPECT_FALSE(find<QComboBox>(QStringLiteral("relationClient"))->isEnabled());
    choose(find<QComboBox>(QStringLiteral("editorRecurrence")), QStringLiteral("Semanal"));
    // Makes the stored start lose its time of day: the appointment began at 14:00 and is compared
    // below with the bare day, 15 December. The end stays on the form, since an all-day
    // appointment can still last several days.
    drive::click(find<QCheckBox>(QStringLiteral("editorAllDay")));
    EXPECT_TRUE(shown(QStringLiteral("editorEnd")));
    shoot(QStringLiteral("appointment.png"));

    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_FALSE(sheet);
    // A new appointment is added at the end of the list, so the last one is the one just saved.
    const WorkEvent saved = studioData().events.last();
    EXPECT_EQ(saved.taskID, a.id);
    EXPECT_EQ(saved.projectID, site.id);
    EXPECT_EQ(saved.clientID, ana.id);
    EXPECT_EQ(saved.recurrence, QStringLiteral("Semanal"));
    EXPECT_EQ(saved.date, Days::local(2026, 12, 15));
    EXPECT_EQ(store->message(), QStringLiteral("Compromisso guardado em Estúdio."));
}

// "Guardar" leaves the sheet open, saying it saves, until the change is
// written; one the store cannot write leaves it open with the user's copy
// and says why.
TEST_F(EditorSheet, TheSheetWaitsForItsWriteAndKeepsItsCopyWhenItFails)
{
    WorkTask t(QStringLiteral("Rever contrato"));
    // Stored under its first title, so that a failed write can be told from one that went through
    // by reading the title back.
    putTask(t);
    open(t);
    auto *title = find<QLineEdit>(QStringLiteral("editorTitle"));
    drive::retype(title, QStringLiteral("Rever contrato final"));
    auto *save = find<QPushButton>(QStringLiteral("editorSave"));
    const QString folder = dir.path() + QStringLiteral("/data");
    {
        // While this lock lives the store cannot finish a write to the same folder. The braces set
        // how long that is, so what stands inside or after them decides which outcome is tested.
        DatabaseLock lock(folder);
        ASSERT_TRUE(lock.held());
        // Pressed without turning the event loop afterwards: the write is
        // still under way when the sheet is looked at.
        save->click();
        // Lets the sheet react to the press without waiting for the write to end, so the busy text
        // and the disabled button can be seen.
        QCoreApplication::processEvents();
        ASSERT_TRUE(sheet);
        EXPECT_EQ(save->text(), QStringLiteral("A guardar…"));
        EXPECT_FALSE(save->isEnabled());
        // Held until the store gives the write up.
        drive::written(*store);
    }
    drive::settle();
    ASSERT_TRUE(sheet);
    EXPECT_FALSE(closed);
    EXPECT_EQ(save->text(), QStringLiteral("Guardar"));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(title->text(), QStringLiteral("Rever contrato final"));
    // Checked with an assertion because the next line reads the value; the sheet has to show the
    // store's own reason word for word.
    ASSERT_TRUE(store->error());
    EXPECT_EQ(text(QStringLiteral("editorError")), *store->error());
    // The two copies differ at this point: the field still holds the new title and the store the
    // old one, so the user can try again without typing.
    EXPECT_EQ(storedTask(t.id, studio)->title, QStringLiteral("Rever contrato"));
    EXPECT_FALSE(store->message());

    // Again, the database held a moment only: written, then closed.
    store->clearError();
    {
        // The same press as before, but the lock is let go while the store is still trying. The
        // write then succeeds, and the sheet closes with no second press.
        DatabaseLock lock(folder);
        save->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(sheet);
        EXPECT_EQ(save->text(), QStringLiteral("A guardar…"));
    }
    drive::settle();
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(closed);
    EXPECT_EQ(storedTask(t.id, studio)->title, QStringLiteral("Rever contrato final"));
    EXPECT_EQ(store->message(), QStringLiteral("Tarefa guardado em Estúdio."));
}

TEST_F(EditorSheet, SaveWaitsForAVisibleTitleAndCancelStoresNothing)
{
    open(WorkNote(QString()));
    auto *save = find<QPushButton>(QStringLiteral("editorSave"));
    auto *title = find<QLineEdit>(QStringLiteral("editorTitle"));
    EXPECT_EQ(title->placeholderText(), QStringLiteral("Título"));
    EXPECT_FALSE(save->isEnabled());
    // Blanks and a tab count as no title, since nothing of them could be seen in a list. The
    // single letter typed next is enough to enable the button.
    type(title, QStringLiteral(" \t "));
    EXPECT_FALSE(save->isEnabled());
    type(title, QStringLiteral("x"));
    EXPECT_TRUE(save->isEnabled());
    shoot(QStringLiteral("note.png"));
    drive::click(find<QPushButton>(QStringLiteral("editorCancel")));
    EXPECT_FALSE(sheet);
    EXPECT_TRUE(closed);
    // The title was good enough to save by then, so an empty list of notes shows that cancelling,
    // and not the missing title, kept it out.
    EXPECT_TRUE(studioData().notes.isEmpty());
}

namespace {

TEST_F(EditorSheet, ALongAgentRoleKeepsTheReceiverPickerInsideTheSheet)
{
    // The first agent is the one the task is given to below. Its role is part of the entry's text,
    // so the long role has to be committed before the sheet builds the picker.
    ASSERT_TRUE(committed(*store, [&](World &w) {
        w.bots[0].role = QStringLiteral("Direção criativa, identidade visual, campanhas sazonais, catálogos impressos "
                                        "e acompanhamento de fornecedores de embalagem");
    }));
    WorkTask task(QStringLiteral("Capa"));
    task.agentID = marta.id;
    open(task);
    shoot(QStringLiteral("long-role.png"));
    auto *assignment = find<QComboBox>(QStringLiteral("editorAssignment"));
    auto *form = find<QScrollArea>(QStringLiteral("editorForm"));
    ASSERT_TRUE(assignment && form);
    EXPECT_TRUE(assignment->currentText().endsWith(QStringLiteral("embalagem"))); // the choice keeps its whole text
    // The picker ends inside the form's viewport, clear of the scroll bar.
    const QPoint end = assignment->mapTo(form->viewport(), QPoint(assignment->width(), 0));
    // `end` is the picker's right edge in the viewport's coordinates. The viewport leaves out the
    // scroll bar, so an edge within its width is not covered by the bar.
    EXPECT_LE(end.x(), form->viewport()->width());
    // A form no wider than its viewport has nothing to scroll sideways; a picker that grew with
    // its text would push it wider.
    EXPECT_LE(form->widget()->width(), form->viewport()->width());
    assignment->grab(); // drawn once, as on screen
    EXPECT_FALSE(assignment->toolTip().isEmpty()); // the whole text, where it does not fit

    // The project picker, with short choices, ends where the receiver's does.
    auto *project = find<QComboBox>(QStringLiteral("editorProject"));
    ASSERT_TRUE(project);
    // Equal right edges show that the length of the entries does not set the width of either
    // picker.
    EXPECT_EQ(project->mapTo(form->viewport(), QPoint(project->width(), 0)).x(), end.x());
}

} // namespace

// A deadline is stored as typed, keeping the time of day it had; a text
// that is no day keeps the sheet open, its field saying why, until it is
// mended or the deadline is switched off.
TEST_F(EditorSheet, ADeadlineIsStoredAsTypedOrRefusedAtItsField)
{
    // The typed text, the day it stands for and the refusal it earns. A row without a valid day is
    // one that must be refused. Two-digit years land in this century, so "5/1/27" is 5 January
    // 2027, and 31/02/2027 fails because that February has 28 days.
    const struct {
        const char *typed;
        QDate day;
        const char *refusal;
    } rows[] = {
        {"05/01/2027", QDate(2027, 1, 5), ""},
        {"5/1/27", QDate(2027, 1, 5), ""},
        {"5.1.2027", QDate(2027, 1, 5), ""},
        {"30 out. 2027", QDate(2027, 10, 30), ""},
        {"31/02/2027", {}, "O dia 31 não existe em fevereiro de 2027, que tem 28 dias."},
        {"00/00/0000", {}, "O ano 0000 não serve: escreve-o com 4 algarismos (2027) ou com 2 (27)."},
        {"5 jan", {}, "Falta o ano. Escreve dia/mês/ano, por exemplo 05/01/2027."},
        {"", {}, "Escreve uma data, por exemplo 05/01/2027."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        WorkTask t(QStringLiteral("Entrega"));
        // The half past five is there to be kept: the field edits the day alone, so an accepted
        // row has to come back with its new day and still 17:30.
        t.due = Days::local(2026, 12, 20, 17, 30);
        open(t);
        drive::retype(find<QLineEdit>(QStringLiteral("editorDue")), QString::fromUtf8(row.typed));
        drive::click(find<QPushButton>(QStringLiteral("editorSave")));
        // An accepted row closes the sheet, so the checks on the refusal below would have no
        // widgets to look at; the loop goes on to the next row instead.
        if (row.day.isValid()) {
            EXPECT_FALSE(sheet);
            ASSERT_TRUE(storedTask(t.id, studio));
            EXPECT_EQ(storedTask(t.id, studio)->due,
                      Days::local(row.day.year(), row.day.month(), row.day.day(), 17, 30));
            continue;
        }
        ASSERT_TRUE(sheet);
        // The task was never stored before, so its absence means that the refused save wrote
        // nothing at all, not even the other fields.
        EXPECT_FALSE(storedTask(t.id, studio));
        EXPECT_TRUE(shown(QStringLiteral("editorDueRefusal")));
        EXPECT_EQ(text(QStringLiteral("editorDueRefusal")), QString::fromUtf8(row.refusal));
        EXPECT_TRUE(find<QLineEdit>(QStringLiteral("editorDue"))->hasFocus());
        EXPECT_EQ(find<QLineEdit>(QStringLiteral("editorDue"))->text(), QString::fromUtf8(row.typed));
        // Each refused row writes to the same name, so the picture that remains is that of the
        // last one, the empty text.
        shoot(QStringLiteral("deadline-refused.png"));
        // A refused sheet is still open and has to go before the next row opens its own.
        delete sheet.data();
    }

    // Switching the deadline off still clears it, whatever its field holds.
    WorkTask t(QStringLiteral("Sem prazo"));
    t.due = Days::local(2026, 12, 20, 17, 30);
    open(t);
    // The same impossible day that was refused above. With the deadline switched off the field is
    // no longer read as a date, so it cannot hold up the save.
    drive::retype(find<QLineEdit>(QStringLiteral("editorDue")), QStringLiteral("31/02/2027"));
    drive::click(find<QCheckBox>(QStringLiteral("editorHasDate")));
    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_FALSE(sheet);
    ASSERT_TRUE(storedTask(t.id, studio));
    EXPECT_FALSE(storedTask(t.id, studio)->due);
}

// An appointment's start and end take the same rules for their dates.
TEST_F(EditorSheet, AnAppointmentTakesItsDatesAsTyped)
{
    open(WorkEvent(QStringLiteral("Sessão"), Days::local(2026, 12, 15, 14)));
    drive::retype(find<QLineEdit>(QStringLiteral("editorStartDate")), QStringLiteral("5/1/27"));
    // Only the end is wrong here, as November has 30 days. The start typed just before is good and
    // has to survive the refusal, since it is not typed again.
    drive::retype(find<QLineEdit>(QStringLiteral("editorEndDate")), QStringLiteral("31/11/2027"));
    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(text(QStringLiteral("editorEndDateRefusal")),
              QStringLiteral("O dia 31 não existe em novembro de 2027, que tem 30 dias."));
    shoot(QStringLiteral("appointment-date-refused.png"));
    drive::retype(find<QLineEdit>(QStringLiteral("editorEndDate")), QStringLiteral("05-01-2027"));
    drive::click(find<QPushButton>(QStringLiteral("editorSave")));
    EXPECT_FALSE(sheet);
    const WorkEvent saved = studioData().events.last();
    // Both days changed and both times stayed: the start keeps 14:00 and the end the 15:00 it was
    // given on opening.
    EXPECT_EQ(saved.date, Days::local(2027, 1, 5, 14));
    EXPECT_EQ(saved.endDate, Days::local(2027, 1, 5, 15));
}

// A refused save is said and shown beside the field at fault, which takes
// the keyboard, in sight: an end before the start is the end's.
TEST_F(EditorSheet, AnEndBeforeTheStartIsRefusedAtTheEnd)
{
    open(WorkEvent(QStringLiteral("Sessão"), Days::local(2026, 12, 15, 14)));
    drive::activate(sheet);
    // Moves the start alone. The end stays at 15 December, 15:00, which is now before the start at
    // 16 December, 14:00, though each date is valid by itself.
    drive::retype(find<QLineEdit>(QStringLiteral("editorStartDate")), QStringLiteral("16/12/2026"));
    auto *save = find<QPushButton>(QStringLiteral("editorSave"));
    // With the focus on the button to begin with, finding it on the end field afterwards proves
    // that the refusal moved it.
    save->setFocus(Qt::TabFocusReason);
    drive::key(save, Qt::Key_Space);
    ASSERT_TRUE(sheet);

    const QString order = QStringLiteral("O fim deve ser posterior ao início.");
    EXPECT_TRUE(shown(QStringLiteral("editorEndRefused")));
    EXPECT_EQ(text(QStringLiteral("editorEndRefused")), order);
    EXPECT_FALSE(shown(QStringLiteral("editorError"))) << "said once, beside its field";
    auto *end = find<QLineEdit>(QStringLiteral("editorEndDate"));
    EXPECT_EQ(QApplication::focusWidget(), end);
    EXPECT_EQ(drive::heard(), order);
    // The line sits under the end's row, and both are in sight.
    auto *form = find<QScrollArea>(QStringLiteral("editorForm"));
    auto *line = find(QStringLiteral("editorEndRefused"));
    // Both positions are taken inside the form's content, so scrolling does not change them: the
    // message starts below the bottom of the end field and above the recurrence picker that
    // follows.
    EXPECT_GT(line->mapTo(form->widget(), QPoint(0, 0)).y(), end->mapTo(form->widget(), QPoint(0, end->height())).y());
    EXPECT_LT(line->mapTo(form->widget(), QPoint(0, 0)).y(),
              find(QStringLiteral("editorRecurrence"))->mapTo(form->widget(), QPoint(0, 0)).y());
    // Here the viewport is the measure, as the form may have had to scroll to bring the field and
    // its message into sight together. The cast gives both entries of the list the same type.
    for (QWidget *w : {static_cast<QWidget *>(end), line})
        EXPECT_TRUE(form->viewport()->rect().contains(QRect(w->mapTo(form->viewport(), QPoint(0, 0)), w->size())))
            << w->objectName().toStdString();
    shoot(QStringLiteral("appointment-end-refused.png"));

    // Mending the end takes the line back, and the save goes through.
    drive::retype(end, QStringLiteral("17/12/2026"));
    // Gone as soon as the end is retyped, before any new attempt to save.
    EXPECT_FALSE(shown(QStringLiteral("editorEndRefused")));
    drive::click(save);
    EXPECT_FALSE(sheet);
    const WorkEvent saved = studioData().events.last();
    EXPECT_EQ(saved.date, Days::local(2026, 12, 16, 14));
    // Retyping the day left the time alone, so the end is 17 December at 15:00, a day and an hour
    // after the start.
    EXPECT_EQ(saved.endDate, Days::local(2026, 12, 17, 15));
}
