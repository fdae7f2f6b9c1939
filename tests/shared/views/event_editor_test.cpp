// The editor of a desktop calendar occurrence, opened from the agenda as
// the user opens it, over calendar folders on disk.
#include "testing.h"
#include "drive.h"
#include "calendar_fixtures.h"
#include "focus_trail.h"

#include "agents/services/runner.h"
#include "app/views/screen_table.h"
#include "calendar/services/bridge.h"
#include "calendar/views/calendar_view.h"
#include "shared/views/event_editor.h"
#include "ui/date_field.h"
#include "ui/lazy_rows.h"
#include "ui/screens.h"
#include "world/store.h"
#include "writes.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <memory>

namespace {

// A file that cannot be opened reads as empty bytes, so a later check for some content fails
// instead of crashing. The file closes when the function returns.
QByteArray read(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Puts a real agenda over a store and calendar folders in temporary places. Members are built in
// the order written and destroyed in reverse, and later ones are given earlier ones: the store
// takes the clock, the bridge takes the calendar store. Keep that order when adding a member.
// Lookups that name no type look for a QPushButton.
struct EventSheet : ::testing::Test, Lookups<QPushButton> {
    QTemporaryDir dir;
    // 08:00 on the day most of the first test works on, an hour before that day's meeting starts.
    FixedClock clock{Days::local(2026, 1, 7, 8)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    AgentRunner runner;
    fixture::CalendarFolders folders;
    std::unique_ptr<FolderCalendarStore> calendars;
    std::unique_ptr<CalendarBridge> calendar;
    std::unique_ptr<QWidget> window;
    // Made with the window as its parent and not owned here: once TearDown resets the window, this
    // pointer must not be used.
    CalendarView *view = nullptr;
    WorkClient client{QStringLiteral("Ana")};
    WorkProject project{QStringLiteral("Site")};
    WorkTask task{QStringLiteral("Rever textos")};

    // Goes from the bottom up: folders, workspace records, calendar services, then the view. The
    // first fetch is awaited last, so each test starts with the appointments already read from
    // disk.
    void SetUp() override
    {
        folders.grant();
        folders.acceptance();
        // The task points to the project and the project to the client. The first test relies on
        // this chain when it picks a task and expects the client to follow.
        project.clientID = client.id;
        task.projectID = project.id;
        // Both calendars are chosen: "trabalho", which the tests can write to, and "feriados",
        // which is read-only.
        updated(store, [&](WorkspaceData &d) {
            d.clients = QList<WorkClient>{client};
            d.projects = {project};
            d.tasks = {task};
            d.calendarIDs = QList<QString>{QStringLiteral("trabalho"), QStringLiteral("feriados")};
        });
        calendars = std::make_unique<FolderCalendarStore>(folders.root, folders.preferences);
        calendar = std::make_unique<CalendarBridge>(*calendars, clock);
        Services services{store, store.clock(), runner, *calendar};
        ScreenRegistry registry;
        ScreenTable::registerAll(registry);
        window = std::make_unique<QWidget>();
        window->resize(1200, 900);
        view = qobject_cast<CalendarView *>(registry.section(SectionId::agenda)->make(services, window.get()));
        // A section that makes another kind of widget gives null here; the fatal check then keeps
        // the test body from running, while TearDown still does.
        ASSERT_TRUE(view);
        view->resize(window->size());
        window->show();
        drive::settle();
        ASSERT_TRUE(fixture::fetched(*calendar));
        drive::settle();
    }
    void TearDown() override
    {
        // The widgets go while the store, the runner and the calendar they were built on still
        // exist, and whatever their going leaves pending is run before those are destroyed too.
        window.reset();
        drive::settle();
    }

    // Selects `day` and presses "Abrir" on its row titled `title`.
    EventEditor *open(Instant day, const QString &title)
    {
        view->select(day);
        drive::settle();
        // Stays null until a row matches. The search does not stop at a match, so if two rows
        // share the title the last one is opened.
        QPushButton *opener = nullptr;
        drive::until(
            [&] {
                // Part of the polled condition, because a layout done between two tries may leave
                // rows that are not made yet.
                revealDay();
                for (QWidget *row : every(view, QStringLiteral("detailRow")))
                    if (need<QLabel>(row, QStringLiteral("detailTitle"))->text() == title)
                        opener = need<QPushButton>(row, QStringLiteral("openItem"));
                return opener != nullptr;
            },
            5000, "the day's row titled " + title.toStdString()
                      + " (a QWidget \"detailRow\" of the LazyRows \"dayDetailRows\")");
        drive::click(opener);
        // Null when no editor opened or it is of another type, so callers assert on the result
        // before using it.
        return qobject_cast<EventEditor *>(view->externalEditor());
    }
    // The day's rows are made as they come into view, a share of a turn at a
    // time: each is brought in so none is missed on a busy machine.
    void revealDay() const
    {
        // Lets a pending layout finish first, so that the count below is that of the current rows.
        drive::settle();
        for (auto *rows : every<Kit::LazyRows>(view, QStringLiteral("dayDetailRows")))
            for (qsizetype i = 0; i < rows->count(); ++i)
                rows->reveal(i);
    }
    // Waits for the chosen day to list `title`: the agenda is laid out again
    // a moment after a change, and once more after the fetch the folder's
    // watcher starts for a file the program wrote.
    void shows(const QString &title, Here at = {}) const
    {
        drive::until(
            [&] {
                // Repeated on each try for the same reason as in open(): labels exist only for
                // rows that have been made.
                revealDay();
                for (QLabel *l : every<QLabel>(view, QStringLiteral("detailTitle")))
                    if (l->text() == title)
                        return true;
                return false;
            },
            5000, "the day to list " + title.toStdString(), at);
    }
    // Reads the titles as they are now, without waiting for any of them. Call shows() first after
    // a change, or the list may still be the one from before it.
    QStringList details(Here at = {}) const
    {
        revealDay();
        QStringList out;
        for (QLabel *l : needAll<QLabel>(view, QStringLiteral("detailTitle"), at))
            out << l->text();
        return out;
    }
    // The root for lookups that are given no parent, such as the search for relations in the first
    // test. The editor's own controls are looked up with the sheet as parent instead.
    const QObject *lookIn() const override { return view; }
    static void shoot(QWidget *w, const QString &name)
    {
        // Pictures are saved only when the variable names a folder. The result of saving is not
        // checked, so a picture that cannot be written does not fail a test.
        const QByteArray folder = qgetenv("OMBREL_SHOTS");
        if (!folder.isEmpty())
            w->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(name));
    }
};

} // namespace

// Follows one occurrence through the whole path: form checks, confirmation, the file on disk, a
// new fetch, the agenda, and last a link to a task.
TEST_F(EventSheet, ChangesOneOccurrenceOfTheSeriesAfterTheConfirmationAndTheAgendaAndFileShowIt)
{
    EventEditor *sheet = open(Days::local(2026, 1, 7), QStringLiteral("Reunião diária"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(find<QLabel>(sheet, QStringLiteral("eventHeading"))->text(), QStringLiteral("Compromisso · Trabalho"));
    auto *title = find<QLineEdit>(sheet, QStringLiteral("eventTitle"));
    EXPECT_EQ(title->text(), QStringLiteral("Reunião diária"));
    EXPECT_EQ(find<Kit::DateTimeField>(sheet, QStringLiteral("eventStart"))->dateTime(), Days::local(2026, 1, 7, 9).toDateTime());
    // isHidden() asks about the label's own state, so the answer does not depend on whether the
    // windows around it are on screen.
    EXPECT_TRUE(find<QLabel>(sheet, QStringLiteral("eventReadOnly"))->isHidden());
    EXPECT_TRUE(find<QLabel>(sheet, QStringLiteral("eventNote"))->text().startsWith(QStringLiteral("As associações são guardadas")));
    QPushButton *toCalendar = find(sheet, QStringLiteral("eventSaveCalendar"));
    EXPECT_TRUE(toCalendar->isEnabled());

    // The selection makes the typing replace the old title. Three spaces must count as no title at
    // all.
    title->selectAll();
    drive::type(title, QStringLiteral("   "));
    EXPECT_FALSE(toCalendar->isEnabled());
    title->selectAll();
    drive::type(title, QStringLiteral("Revisão"));
    // With the start still at 09:00 this makes an appointment of no length, which must not be
    // saved.
    find<QTimeEdit>(sheet, QStringLiteral("eventEndTime"))->setTime(QTime(9, 0));
    EXPECT_FALSE(toCalendar->isEnabled());
    // Start and end are both set, giving 10:00 to 11:00; the save comes back once the end is after
    // the start.
    find<QTimeEdit>(sheet, QStringLiteral("eventStartTime"))->setTime(QTime(10, 0));
    find<QTimeEdit>(sheet, QStringLiteral("eventEndTime"))->setTime(QTime(11, 0));
    EXPECT_TRUE(toCalendar->isEnabled());
    // A day that does not exist keeps the save back, its field saying why.
    auto *startDate = find<QLineEdit>(sheet, QStringLiteral("eventStartDate"));
    // June has 30 days. The press is made anyway: the date is refused at that point, with no
    // confirmation opened and the keyboard sent to the field at fault.
    drive::retype(startDate, QStringLiteral("31/06/2026"));
    drive::click(toCalendar);
    EXPECT_FALSE(sheet->confirmation());
    EXPECT_TRUE(find<QLabel>(sheet, QStringLiteral("eventStartDateRefusal"))->isVisible());
    EXPECT_TRUE(startDate->hasFocus());
    // The short form, with no leading zeros and a two-digit year, is accepted as 7 January 2026.
    // That keeps the occurrence on its own day, where it is looked for later.
    drive::retype(startDate, QStringLiteral("7/1/26"));
    shoot(sheet, QStringLiteral("event-editor.png"));

    // "Cancelar" writes nothing and leaves the form.
    const QByteArray before = read(folders.root + QStringLiteral("/trabalho/standup.ics"));
    // The file was read just before this press, so the comparison after the cancel covers both
    // opening the confirmation and leaving it.
    drive::click(toCalendar);
    ASSERT_TRUE(sheet->confirmation());
    EXPECT_EQ(sheet->confirmation()->text(), QStringLiteral("Guardar a alteração no calendário original?"));
    drive::click(find(sheet->confirmation(), QStringLiteral("confirmCancel")));
    EXPECT_FALSE(sheet->confirmation());
    EXPECT_EQ(read(folders.root + QStringLiteral("/trabalho/standup.ics")), before);
    EXPECT_EQ(title->text(), QStringLiteral("Revisão"));

    // The cancelled confirmation is gone, so the save has to be pressed again to get a new one.
    drive::click(toCalendar);
    drive::click(find(sheet->confirmation(), QStringLiteral("confirmSaveOccurrence")));
    // A successful save closes the editor. The sheet and title pointers are not used past this
    // point until another sheet is opened.
    EXPECT_FALSE(view->externalEditor());
    EXPECT_EQ(store.message(), QStringLiteral("Compromisso atualizado no calendário original."));
    const QByteArray after = read(folders.root + QStringLiteral("/trabalho/standup.ics"));
    EXPECT_TRUE(after.contains("SUMMARY:Revisão"));
    // Names the occurrence by its original start, 09:00, although it now begins at 10:00: in
    // iCalendar this value tells which member of the series is replaced, so it must not follow the
    // new time.
    EXPECT_TRUE(after.contains("RECURRENCE-ID;TZID=Europe/Lisbon:20260107T090000"));
    ASSERT_TRUE(fixture::fetched(*calendar));
    shows(QStringLiteral("Revisão"));
    // Safe to read at once because shows() has already seen the new title. The changed occurrence
    // must stand in place of the old one, not beside it.
    EXPECT_FALSE(details().contains(QStringLiteral("Reunião diária")));
    // The next day still has the old title, which shows that the change did not reach the rest of
    // the series.
    view->select(Days::local(2026, 1, 8));
    shows(QStringLiteral("Reunião diária"));

    // Opened again where it now stands, and tied to a task: the task
    // brings its project and client, and the agenda names all three.
    sheet = open(Days::local(2026, 1, 7), QStringLiteral("Revisão"));
    ASSERT_TRUE(sheet);
    // This time has been through the file and back: 10:00 comes from the fetched replacement, not
    // from the form that was closed.
    EXPECT_EQ(find<Kit::DateTimeField>(sheet, QStringLiteral("eventStart"))->dateTime(), Days::local(2026, 1, 7, 10).toDateTime());
    drive::choose(find<QComboBox>(sheet, QStringLiteral("relationTask")), QStringLiteral("Rever textos"));
    // Only the task was picked; Ana is reached through the task's project.
    EXPECT_EQ(find<QComboBox>(sheet, QStringLiteral("relationClient"))->currentText(), QStringLiteral("Ana"));
    drive::click(find(sheet, QStringLiteral("eventSaveLinks")));
    EXPECT_FALSE(view->externalEditor());
    // The list is optional in the workspace. Falling back to an empty one makes a missing link
    // fail the size check instead of reading a value that is not there.
    const QList<CalendarLink> links = store.world().workspace().calendarLinks.value_or(QList<CalendarLink>());
    ASSERT_EQ(links.size(), 1);
    // The calendar's id, a colon, then the event's own part. The date of the occurrence is not in
    // it.
    EXPECT_EQ(links[0].id, QStringLiteral("trabalho:standup@teste"));
    // The link is already stored, but the agenda draws it later, so the label is waited for.
    drive::until(
        [&] {
            revealDay();
            return !every<QLabel>(view, QStringLiteral("detailRelation")).isEmpty();
        },
        5000, "the linked appointment's relation (a QLabel \"detailRelation\" of the LazyRows \"dayDetailRows\")");
    const QList<QLabel *> relations = findAll<QLabel>(QStringLiteral("detailRelation"));
    // Exactly one label: the other appointments of the day must not show the relation. Its text
    // runs from client to project to task.
    ASSERT_EQ(relations.size(), 1);
    EXPECT_EQ(relations[0]->text(), QStringLiteral("Ana · Site · Rever textos"));
    shoot(window.get(), QStringLiteral("event-linked.png"));
}

// Being read-only stops the write to the calendar and nothing else: links live in the workspace,
// so they can still be saved.
TEST_F(EventSheet, AReadOnlyCalendarOffersTheLinksOnly)
{
    EventEditor *sheet = open(Days::local(2026, 1, 1), QStringLiteral("Ano Novo"));
    ASSERT_TRUE(sheet);
    EXPECT_EQ(find<QLabel>(sheet, QStringLiteral("eventHeading"))->text(), QStringLiteral("Compromisso · Feriados"));
    QLabel *notice = find<QLabel>(sheet, QStringLiteral("eventReadOnly"));
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("Este calendário é de leitura. Podes guardar associações locais e consultar os detalhes."));
    EXPECT_FALSE(find(sheet, QStringLiteral("eventSaveCalendar"))->isEnabled());
    EXPECT_TRUE(find(sheet, QStringLiteral("eventSaveLinks"))->isEnabled());
    // The form stays editable.
    EXPECT_TRUE(find<QLineEdit>(sheet, QStringLiteral("eventTitle"))->isEnabled());
    shoot(sheet, QStringLiteral("event-read-only.png"));

    // A client alone is enough for a link; no project or task is chosen here.
    drive::choose(find<QComboBox>(sheet, QStringLiteral("relationClient")), QStringLiteral("Ana"));
    drive::click(find(sheet, QStringLiteral("eventSaveLinks")));
    EXPECT_FALSE(view->externalEditor());
    EXPECT_EQ(store.message(), QStringLiteral("Associações do compromisso guardadas."));
    const QList<CalendarLink> links = store.world().workspace().calendarLinks.value_or(QList<CalendarLink>());
    ASSERT_EQ(links.size(), 1);
    EXPECT_EQ(links[0].id, QStringLiteral("feriados:ano-novo@teste"));
    // The link keeps the client's id, not the name shown in the list.
    EXPECT_EQ(links[0].clientID, client.id);
}

// "Guardar apenas associações" pressed from the keyboard: the sheet closes,
// the agenda is drawn again with the link, and the keyboard is back on the
// appointment's "Abrir", passing by no control on its way out.
TEST_F(EventSheet, SavingTheLinksLeavesTheKeyboardOnTheAppointment)
{
    // A widget in a window that is not active does not report focus, so the window is activated
    // before any focus is checked.
    drive::activate(window.get());
    view->select(Days::local(2026, 1, 1));
    drive::settle();
    // Finds the row as open() does but does not use it, because open() presses with the mouse and
    // this test needs the button itself to press it by key.
    QPushButton *opener = nullptr;
    drive::until(
        [&] {
            revealDay();
            for (QWidget *row : every(view, QStringLiteral("detailRow")))
                if (need<QLabel>(row, QStringLiteral("detailTitle"))->text() == QStringLiteral("Ano Novo"))
                    opener = need<QPushButton>(row, QStringLiteral("openItem"));
            return opener != nullptr;
        },
        5000, "the day's row titled Ano Novo");
    // Tab brings the keyboard to the row's "Abrir"; Return opens it.
    opener->setFocus(Qt::TabFocusReason);
    // Without focus on the button the key press would prove nothing about where the keyboard
    // returns to.
    ASSERT_TRUE(opener->hasFocus());
    drive::key(opener, Qt::Key_Return);
    auto *sheet = qobject_cast<EventEditor *>(view->externalEditor());
    ASSERT_TRUE(sheet);
    // The keyboard has to be in the sheet before it can leave it, so the sheet is made active as
    // the window was.
    drive::activate(sheet);
    drive::choose(find<QComboBox>(sheet, QStringLiteral("relationClient")), QStringLiteral("Ana"));
    QPushButton *save = find(sheet, QStringLiteral("eventSaveLinks"));
    save->setFocus(Qt::TabFocusReason);
    // Started only once the save button has the focus, so the trail holds the way out of the sheet
    // and not the steps that led to the button.
    FocusTrail trail(window.get());
    drive::key(save, Qt::Key_Return);
    EXPECT_FALSE(view->externalEditor());
    // The agenda is drawn again before the window manager hands the window
    // the keyboard back.
    for (int i = 0; i < 4; ++i)
        drive::settle();
    drive::activate(window.get());
    // No widget has the focus for a while during the handover, so its return is waited for instead
    // of read once.
    drive::until([] { return QApplication::focusWidget() != nullptr; }, 5000, "the keyboard back in the agenda");
    // Closing fetches the calendars anew: the day's rows come with them.
    ASSERT_TRUE(fixture::fetched(*calendar));
    // Gives the rows that come with the fetch time to replace the earlier ones; a focus lost in
    // that exchange would otherwise go unseen.
    for (int i = 0; i < 4; ++i)
        drive::settle();
    QWidget *at = required(QApplication::focusWidget(), QStringLiteral("the control with the keyboard"));
    // Each row has a button of this name, so the name alone does not tell which appointment has
    // the keyboard. The walk up to the row and its title settles that.
    EXPECT_EQ(at->objectName(), QStringLiteral("openItem")) << trail.names().join(u' ').toStdString();
    QWidget *row = at;
    // Ends at null when no ancestor is a row, which the next check reports.
    while (row && row->objectName() != QStringLiteral("detailRow"))
        row = row->parentWidget();
    ASSERT_TRUE(row) << "the keyboard is in no row of the day";
    EXPECT_EQ(need<QLabel>(row, QStringLiteral("detailTitle"))->text(), QStringLiteral("Ano Novo"));
    // Arriving at the right button is not enough: both lists must be empty as well. The trail's
    // names are added to the message so a failure shows the path taken.
    EXPECT_EQ(trail.lost(), QStringList()) << trail.names().join(u' ').toStdString();
    EXPECT_EQ(trail.gone(), QStringList()) << trail.names().join(u' ').toStdString();
}

// The event's file is deleted while its editor is open. Saving must then fail in view, keep the
// sheet and store nothing.
TEST_F(EventSheet, AnOccurrenceThatLeftTheFetchShowsTheErrorAndStaysOpen)
{
    EventEditor *sheet = open(Days::local(2026, 1, 12), QStringLiteral("Sem título"));
    ASSERT_TRUE(sheet);
    // "Sem título" is what the agenda shows for an event without a title. The field stays empty,
    // so that text cannot be saved as a real title by accident.
    EXPECT_EQ(find<QLineEdit>(sheet, QStringLiteral("eventTitle"))->text(), QString());
    EXPECT_FALSE(find(sheet, QStringLiteral("eventSaveCalendar"))->isEnabled()); // no title yet
    QFile::remove(folders.root + QStringLiteral("/trabalho/sem-titulo.ics"));
    // Removing the file is not enough: the editor learns of it from a new fetch, so one is asked
    // for and awaited before the sheet is checked.
    calendar->refresh({QStringLiteral("trabalho")}, clock.now());
    ASSERT_TRUE(fixture::fetched(*calendar));
    drive::settle();
    // The calendar can be written to, yet the notice appears: it also covers an event that is no
    // longer found.
    EXPECT_FALSE(find<QLabel>(sheet, QStringLiteral("eventReadOnly"))->isHidden());
    drive::activate(sheet);
    QWidget *saveLinks = find(sheet, QStringLiteral("eventSaveLinks"));
    saveLinks->setFocus(Qt::TabFocusReason);
    // Space presses the focused button and leaves the focus on it, which the check after the error
    // text depends on.
    drive::key(saveLinks, Qt::Key_Space);
    // Compares pointers, so a sheet closed and opened anew would not pass for one that stayed
    // open.
    ASSERT_EQ(view->externalEditor(), sheet);
    QLabel *error = find<QLabel>(sheet, QStringLiteral("eventError"));
    EXPECT_FALSE(error->isHidden());
    const QString gone = QStringLiteral("O evento já não está disponível. Atualiza a agenda.");
    EXPECT_EQ(error->text(), gone);
    // Heard where the keyboard is: no field answers for it.
    EXPECT_EQ(QApplication::focusWidget(), saveLinks);
    // The message is also announced, so a user who cannot see the label gets the same text.
    EXPECT_EQ(drive::heard(), gone);
    drive::click(find(sheet, QStringLiteral("eventClose")));
    EXPECT_FALSE(view->externalEditor());
    // The optional list was never created, not even as an empty one, so the failed save left the
    // workspace's links as they were.
    EXPECT_FALSE(store.world().workspace().calendarLinks);
}
