// The editors worked through by the keyboard alone: each opens with the
// keyboard in its first field, Tab walks its controls (never an unnamed
// scroll area) and leaves a multi-line field instead of typing a tab into
// it, and what was typed is what the save stores. A question that destroys
// something opens on its safe answer.
#include "need.h"
#include "testing.h"
#include "drive.h"

#include "shared/views/people_view.h"
#include "clients/views/client_editor.h"
#include "shared/views/workspace_editor.h"
#include "library/views/knowledge_editor.h"
#include "ui/kit.h"
#include "world/campus.h"
#include "world/store.h"
#include "writes.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace {

// Drives the editors with key events over a store seeded with known records, and judges them by
// where the focus is and what the store holds afterwards. SetUp plants the records and shows a
// host window. A test then opens an editor through show() or record(), which put it in `sheet`,
// and the lookups search that sheet, so an editor has to be open before a control is looked up.
// The Editor table lets one loop put different editors through the same steps, while the remaining
// tests take a single sheet or alert.
struct KeyboardOnly : ::testing::Test, Lookups<> {
    // The order of these members matters, as they are destroyed in reverse: the host goes before
    // the store, and the store before the clock it was given and the folder its data is in.
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 3, 10, 10)};
    std::unique_ptr<Store> store;
    QWidget host;
    // Turns null by itself when the sheet is deleted elsewhere, so deleting through it afterwards
    // does nothing instead of freeing the sheet twice.
    QPointer<QWidget> sheet;

    // These records are both planted in the store and handed to the editors, so a save has a
    // stored record to change and the tests read it back as the first of its list.
    WorkTask task{QStringLiteral("Enviar proposta")};
    WorkProject project{QStringLiteral("Lançamento")};
    WorkEvent event{QStringLiteral("Reunião"), Days::local(2026, 3, 11, 15)};
    WorkInbox inbox{QStringLiteral("Pedido"), Days::local(2026, 3, 9, 9)};
    WorkClient client{QStringLiteral("Ana")};
    Knowledge page{QStringLiteral("Tom de voz"), QStringLiteral("Próximo"), Days::local(2026, 3, 1, 9)};
    Bot marta{QStringLiteral("Marta"), QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"), {}};

    void SetUp() override
    {
        store = std::make_unique<Store>(Store::Options{dir.path() + QStringLiteral("/data"), &clock});
        drive::follow(*store);
        ASSERT_FALSE(store->error());
        // Set before the commit below, which copies the event: it then runs from 15:00 to 16:00.
        event.endDate = Days::local(2026, 3, 11, 16);
        ASSERT_TRUE(committed(*store, [this](World &w) {
            w.onboardingComplete = true;
            w.bots = {marta};
            // `d` is a copy, so nothing planted in it counts until it is assigned back to
            // `w.work`.
            WorkspaceData d = w.workspace();
            d.tasks = {task};
            d.projects = {project};
            d.events = {event};
            d.inbox = {inbox};
            d.clients = QList<WorkClient>{client};
            d.knowledge = QList<Knowledge>{page};
            w.work = d;
        }));
        host.resize(1180, 900);
        host.show();
        drive::settle();
    }
    void TearDown() override
    {
        // Deleted while the store and the host still exist. The host can't be left to do it, since
        // PeopleView is created without a parent.
        delete sheet.data();
        drive::settle();
    }

    WorkspaceData data() const { return store->world().workspace(); }
    void show(QWidget *w)
    {
        // Set before anything is looked up, because lookIn() answers with this pointer.
        sheet = w;
        w->show();
        drive::settle();
        drive::activate(w);
        drive::settle();
    }
    void record(WorkspaceRecord r)
    {
        show(WorkspaceEditor::present(*store, std::move(r), store->world().activeSpaceID, &host, [] {}));
    }
    // In the sheet open in the test.
    const QObject *lookIn() const override { return sheet.data(); }
    static QString focused()
    {
        // An unnamed widget gives an empty string and no focus at all gives "(nothing)", so a
        // failed comparison tells the two apart.
        QWidget *w = QApplication::focusWidget();
        return w ? w->objectName() : QStringLiteral("(nothing)");
    }
    // The visible alert named `name`, wherever it was parented.
    static QMessageBox *alert(const QString &name)
    {
        // allWidgets() lists hidden widgets too; the visibility test passes over an alert that was
        // closed but not yet deleted.
        for (QWidget *w : QApplication::allWidgets())
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible() && box->objectName() == name)
                return box;
        return nullptr;
    }
};

// The functions take the fixture as an argument and capture nothing of it, so a row is plain data
// until the loop calls it.
struct Editor {
    const char *what;
    std::function<void(KeyboardOnly &)> open;
    QString first;  // where the keyboard is when it opens
    QString area;   // the multi-line field typed into
    std::function<void(KeyboardOnly &)> save;
    std::function<QString(const KeyboardOnly &)> stored;
};

void pressSave(KeyboardOnly &t, const QString &name)
{
    auto *save = t.find<QPushButton>(name);
    // A disabled button would ignore the key. A failed ASSERT returns from this function only: the
    // caller goes on, and its check of the stored text still runs.
    ASSERT_TRUE(save->isEnabled());
    // By the keyboard too: the button takes Tab and Space presses it.
    save->setFocus(Qt::TabFocusReason);
    drive::key(save, Qt::Key_Space);
}

} // namespace

TEST_F(KeyboardOnly, TabLeavesEveryMultiLineFieldAndTheSaveStoresWhatWasTyped)
{
    // Shared by the four kinds of record that open in WorkspaceEditor, whose save button has the
    // same name for each.
    const auto saveRecord = [](KeyboardOnly &t) { pressSave(t, QStringLiteral("editorSave")); };
    const QList<Editor> editors = {
        {"tarefa", [](KeyboardOnly &t) { t.record(WorkspaceRecord(t.task)); }, QStringLiteral("editorTitle"),
         QStringLiteral("editorDetail"), saveRecord, [](const KeyboardOnly &t) { return t.data().tasks.first().detail; }},
        {"projeto", [](KeyboardOnly &t) { t.record(WorkspaceRecord(t.project)); }, QStringLiteral("editorTitle"),
         QStringLiteral("editorDetail"), saveRecord,
         [](const KeyboardOnly &t) { return t.data().projects.first().detail; }},
        {"compromisso", [](KeyboardOnly &t) { t.record(WorkspaceRecord(t.event)); }, QStringLiteral("editorTitle"),
         QStringLiteral("editorDetail"), saveRecord, [](const KeyboardOnly &t) { return t.data().events.first().detail; }},
        {"pedido", [](KeyboardOnly &t) { t.record(WorkspaceRecord(t.inbox)); }, QStringLiteral("editorTitle"),
         QStringLiteral("editorDetail"), saveRecord, [](const KeyboardOnly &t) { return t.data().inbox.first().detail; }},
        {"cliente",
         [](KeyboardOnly &t) {
             t.show(new ClientEditor(*t.store, t.client, t.store->world().activeSpaceID, &t.host));
         },
         QStringLiteral("clientName"), QStringLiteral("clientBrief"),
         [](KeyboardOnly &t) { pressSave(t, QStringLiteral("clientSave")); },
         [](const KeyboardOnly &t) { return t.data().clients->first().brief; }},
        {"página",
         [](KeyboardOnly &t) {
             t.show(new KnowledgeEditor(*t.store, t.page, t.store->world().activeSpaceID, &t.host));
         },
         QStringLiteral("pageTitleField"), QStringLiteral("pageTextEditor"),
         [](KeyboardOnly &t) { pressSave(t, QStringLiteral("saveButton")); },
         [](const KeyboardOnly &t) { return t.data().knowledge->first().text; }},
        {"instruções",
         [](KeyboardOnly &t) {
             // The routine field is reached by opening the AI options first. Space leaves the
             // keyboard on that button, which is why this row expects its focus there and not in a
             // text field.
             t.show(new PeopleView(*t.store));
             auto *more = t.find<QAbstractButton>(QStringLiteral("peopleAIOptions"));
             ASSERT_TRUE(more);
             more->setFocus(Qt::TabFocusReason);
             drive::key(more, Qt::Key_Space);
         },
         QStringLiteral("peopleAIOptions"), QStringLiteral("peopleRoutine"),
         [](KeyboardOnly &t) {
             // This save asks for confirmation, so the routine is compared only after the alert's
             // own button has been clicked.
             pressSave(t, QStringLiteral("peopleSave"));
             QMessageBox *box = required(KeyboardOnly::alert(QStringLiteral("peopleSaveConfirmation")),
                                         QStringLiteral("the alert peopleSaveConfirmation"));
             drive::click(need<QPushButton>(box, QStringLiteral("peopleConfirmSave")));
         },
         [](const KeyboardOnly &t) { return t.store->world().bots.first().routine; }},
    };
    for (const Editor &e : editors) {
        SCOPED_TRACE(e.what);
        e.open(*this);
        ASSERT_TRUE(sheet);
        EXPECT_EQ(focused(), e.first) << "where the editor opens";

        auto *area = find<QPlainTextEdit>(e.area);
        ASSERT_TRUE(area);
        // Tab walks the named controls up to the field.
        for (int i = 0; i < 60 && QApplication::focusWidget() && QApplication::focusWidget() != area; ++i) {
            // Read again on every turn, as each Tab moves the focus. The limit of 60 presses ends
            // the walk if the Tab order goes round without meeting the field.
            QWidget *at = QApplication::focusWidget();
            EXPECT_FALSE(at->objectName().isEmpty()) << "an unnamed Tab stop: " << at->metaObject()->className();
            drive::key(at, Qt::Key_Tab);
        }
        // The loop also ends when the focus is lost or the presses run out; only reaching the
        // field passes here.
        ASSERT_EQ(QApplication::focusWidget(), area) << "Tab never reaches " << e.area.toStdString();

        // Some fields open with text, such as the page's "Próximo". Clearing it first lets the
        // whole content be compared with what was typed.
        area->selectAll();
        drive::key(area, Qt::Key_Delete);
        const QString typed = QStringLiteral("Primeira linha\nSegunda linha");
        drive::type(area, typed);
        drive::key(area, Qt::Key_Tab);
        EXPECT_NE(QApplication::focusWidget(), area) << "Tab stays in the field";
        // and Shift+Tab comes back without typing either
        drive::key(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), area);
        // An exact comparison: a tab character put in by either key would make the text differ.
        EXPECT_EQ(area->toPlainText(), typed);

        e.save(*this);
        drive::settle();
        // Read from the store's world and not from the widget, so text that was typed but never
        // saved fails.
        EXPECT_EQ(e.stored(*this), typed);
        // Each editor starts with the previous one gone. The pointer may already be null if the
        // save closed the sheet.
        delete sheet.data();
        drive::settle();
    }
}

// The client sheet is walked in the order it shows: it opens in its name,
// and Tab meets every field before "Cancelar" and "Guardar", then comes
// round to the top, the picture's controls, its symbol and colour, and back.
TEST_F(KeyboardOnly, TheClientSheetIsWalkedInTheOrderItShows)
{
    show(new ClientEditor(*store, client, store->world().activeSpaceID, &host));
    // Starts with the control that has the keyboard on opening, so the list also proves where the
    // sheet opens.
    QStringList walked{focused()};
    // Stops on coming back to the first name, which is therefore not listed twice: with the twelve
    // names expected below, the twelfth Tab ends the walk. A Tab order that never returns stops at
    // 40 and fails the comparison.
    for (int i = 0; i < 40; ++i) {
        drive::key(QApplication::focusWidget(), Qt::Key_Tab);
        if (focused() == walked.first())
            break;
        walked << focused();
    }
    EXPECT_EQ(walked, (QStringList{QStringLiteral("clientName"), QStringLiteral("clientContact"),
                                   QStringLiteral("clientEmail"), QStringLiteral("clientBrief"),
                                   QStringLiteral("clientGoals"), QStringLiteral("clientVoice"),
                                   QStringLiteral("clientFrequency"), QStringLiteral("clientCancel"),
                                   QStringLiteral("clientSave"), QStringLiteral("chooseImage"),
                                   QStringLiteral("clientSymbol"), QStringLiteral("clientColor")}));
}

TEST_F(KeyboardOnly, AQuestionThatDestroysOpensOnItsSafeAnswer)
{
    bool removed = false;
    // The callback gets the button's index in this list, 0 for "Cancelar" and 1 for "Eliminar", so
    // `removed` turns true for the second alone. The guarded pointer allows for an alert that
    // deletes itself on closing.
    QPointer<QMessageBox> box = Kit::alert(&host, QStringLiteral("Eliminar esta tabela?"), QStringLiteral("Fica no Arquivo."),
                                  {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("keep")},
                                   {QStringLiteral("Eliminar"), Kit::AlertRole::destructive, QStringLiteral("remove")}},
                                  [&](int button) { removed = button == 1; });
    drive::settle();
    drive::activate(box);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(focused(), QStringLiteral("keep"));
    // Return at once keeps everything.
    drive::key(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(removed);
    // Either outcome counts as closed: the box deleted, or still there but hidden.
    EXPECT_TRUE(!box || !box->isVisible());
}

// "Adicionar" leaves the keyboard in the field for the next step, never on
// a control further down, and tells a reader what it added.
TEST_F(KeyboardOnly, AddingAStepKeepsTheKeyboardInTheFieldAndSaysWhatWasAdded)
{
    record(WorkspaceRecord(task));
    auto *header = find<QAbstractButton>(QStringLiteral("editorChecklist"));
    header->setFocus(Qt::TabFocusReason);
    drive::key(header, Qt::Key_Space); // open the checklist
    auto *step = find<QLineEdit>(QStringLiteral("editorNewCheck"));
    step->setFocus(Qt::TabFocusReason);
    drive::type(step, QStringLiteral("Rever a proposta"));
    drive::key(step, Qt::Key_Tab);
    // Has to hold before going on, as the Return below is sent to whatever has the focus.
    ASSERT_EQ(focused(), QStringLiteral("editorAddCheck"));
    // Kept from before the step is added, to show later that neither the adding nor further typing
    // changes the field's description.
    const QString described = QAccessible::queryAccessibleInterface(step)->text(QAccessible::Description);

    QStringList passedBy;
    // Records every stop the focus makes, since looking only at where it ends would miss a detour
    // through another control.
    const QMetaObject::Connection watch =
        QObject::connect(qApp, &QApplication::focusChanged,
                         [&](QWidget *, QWidget *now) { passedBy << (now ? now->objectName() : QString()); });
    drive::key(QApplication::focusWidget(), Qt::Key_Return);
    drive::settle();
    // The lambda holds `passedBy` by reference and qApp outlives this test, so the connection must
    // end before that list goes out of scope.
    QObject::disconnect(watch);

    EXPECT_EQ(focused(), QStringLiteral("editorNewCheck"));
    // Exactly one entry means the focus went straight from the button to the field; a moment
    // without focus would add an empty name.
    EXPECT_EQ(passedBy, QStringList{QStringLiteral("editorNewCheck")});
    EXPECT_TRUE(step->text().isEmpty());
    // The emptied field leaves nothing to add, so the button is disabled again.
    EXPECT_FALSE(find<QPushButton>(QStringLiteral("editorAddCheck"))->isEnabled());
    EXPECT_EQ(drive::heard(), QStringLiteral("Etapa adicionada: Rever a proposta"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(step)->text(QAccessible::Description), described);
    EXPECT_EQ(find<QAbstractButton>(QStringLiteral("editorCheck0"))->text(), QStringLiteral("Rever a proposta"));
    // The field keeps its own words as the next step is typed.
    drive::type(step, QStringLiteral("E"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(step)->text(QAccessible::Description), described);

    // Each step added pushes the field down the form: it stays in sight.
    auto *form = find<QScrollArea>(QStringLiteral("editorForm"));
    for (int i = 0; i < 4; ++i) {
        drive::type(step, QStringLiteral("Etapa %1").arg(i));
        auto *add = find<QPushButton>(QStringLiteral("editorAddCheck"));
        add->setFocus(Qt::TabFocusReason);
        drive::key(add, Qt::Key_Return);
        // Gives the form several turns to lay out the new row and scroll before the field's place
        // is measured.
        for (int turn = 0; turn < 4; ++turn)
            drive::settle();
        ASSERT_EQ(focused(), QStringLiteral("editorNewCheck"));
        // In the viewport's coordinates, so scrolling is already counted: a field 350 down the
        // content of a form scrolled by 200 is at y = 150.
        const QRect shown(step->mapTo(form->viewport(), QPoint(0, 0)), step->size());
        // The whole field must fit: 30 high at y = 280 in a viewport 300 high would end at 310 and
        // fail.
        EXPECT_TRUE(form->viewport()->rect().contains(shown))
            << "the field at y = " << shown.top() << " in a form " << form->viewport()->height() << " high";
    }
}
