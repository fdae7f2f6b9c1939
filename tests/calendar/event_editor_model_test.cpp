// The editor of one desktop calendar occurrence, without widgets: filling,
// when the calendar save is offered, and both saves with each way they fail.
#include "testing.h"
#include "store_fixtures.h"
#include "calendar_fixtures.h"

#include "calendar/services/bridge.h"
#include "calendar/services/event_editor_model.h"
#include "core/identity.h"
#include "platform/memory_calendar_store.h"
#include "world/store.h"
#include "writes.h"

#include <QTemporaryDir>

namespace {

// Half an hour long and without a place. `original` is set for the occurrences of a series and
// left empty for a single event.
CalendarEvent occurrence(const QString &calendar, const QString &item, Instant start, std::optional<Instant> original = {})
{
    CalendarEvent e;
    e.calendarID = calendar;
    e.calendarTitle = calendar == QStringLiteral("trabalho") ? QStringLiteral("Trabalho") : QStringLiteral("Feriados");
    e.itemID = item;
    e.title = QStringLiteral("Reunião");
    e.notes = QStringLiteral("Pauta");
    e.start = start;
    e.end = start.addSeconds(1800);
    e.originalStart = original;
    return e;
}

// The order of the members matters: the store takes the folder and the clock, and the bridge takes
// the desktop calendar and the clock, so those stand first. They are destroyed in reverse, so
// nothing outlives what it was built on.
struct EditorModel : ::testing::Test {
    QTemporaryDir dir;
    FixedClock clock{Days::local(2026, 1, 7, 8, 30)};
    Store store{Store::Options{dir.path(), &clock}};
    drive::Following following{store};
    MemoryCalendarStore desktop;
    CalendarBridge calendar{desktop, clock};
    QUuid space;
    WorkClient client{QStringLiteral("Ana")};
    WorkProject project{QStringLiteral("Site")};
    WorkProject other{QStringLiteral("Loja")};
    WorkTask task{QStringLiteral("Rever textos")};

    void SetUp() override
    {
        desktop.setAuthorized(true);
        // The last value says whether the calendar takes changes: the first does, the holidays do
        // not.
        desktop.setCalendars({CalendarInfo{QStringLiteral("trabalho"), QStringLiteral("Trabalho"), true},
                              CalendarInfo{QStringLiteral("feriados"), QStringLiteral("Feriados"), false}});
        desktop.setEvents({occurrence(QStringLiteral("trabalho"), QStringLiteral("serie"), Days::local(2026, 1, 7, 9),
                                      Days::local(2026, 1, 7, 9)),
                           occurrence(QStringLiteral("trabalho"), QStringLiteral("serie"), Days::local(2026, 1, 8, 9),
                                      Days::local(2026, 1, 8, 9)),
                           occurrence(QStringLiteral("feriados"), QStringLiteral("reis"), Days::local(2026, 1, 6, 12))});
        // The task leads to the project and the project to the client, so a link that names just
        // the task can be completed with the other two. The second project has no client.
        project.clientID = client.id;
        task.projectID = project.id;
        space = *store.world().activeSpaceID;
        updated(store, [&](WorkspaceData &d) {
            d.clients = QList<WorkClient>{client};
            d.projects = {project, other};
            d.tasks = {task};
            d.calendarIDs = QList<QString>{QStringLiteral("trabalho"), QStringLiteral("feriados")};
        });
        // The agenda is filled from a fetch, not from the desktop calendar directly. A test that
        // changes the desktop calendar therefore keeps seeing the old occurrences until it
        // refreshes.
        calendar.refresh({QStringLiteral("trabalho"), QStringLiteral("feriados")}, clock.now());
        ASSERT_TRUE(fixture::fetched(calendar));
    }

    CalendarItem item(const QString &itemID, Instant start) const
    {
        // The colons on both sides make the identity match as a whole and not as part of a longer
        // one. The start then picks one of the two occurrences of the series.
        for (const CalendarItem &i : calendar.agenda(store.world().workspace(), Days::local(2026, 1, 1), Days::local(2026, 2, 1)))
            if (i.id.contains(QLatin1Char(':') + itemID + QLatin1Char(':')) && i.start == start)
                return i;
        // ASSERT cannot be used in a method that returns a value, so the failure is noted and an
        // empty item goes back.
        ADD_FAILURE() << itemID.toStdString();
        return {};
    }
    std::unique_ptr<EventEditorModel> editor(const QString &itemID = QStringLiteral("serie"),
                                             Instant start = Days::local(2026, 1, 7, 9))
    {
        auto m = std::make_unique<EventEditorModel>(store, calendar, item(itemID, start), space);
        m->fill();
        return m;
    }
    QList<CalendarLink> links() const { return store.world().workspace().calendarLinks.value_or(QList<CalendarLink>()); }
    // Looks by the original start, which a save does not change, so an occurrence is found even
    // after it was moved.
    QString storedTitle(Instant start) const
    {
        for (const CalendarEvent &e : desktop.stored())
            if (e.itemID == QStringLiteral("serie") && e.originalStart == start)
                return e.title.value_or(QString());
        return {};
    }
};

} // namespace

TEST_F(EditorModel, FillsFromTheFetchedOccurrenceOrKeepsItsFirstValuesAndAlwaysTakesTheItemsLinks)
{
    updated(store, [&](WorkspaceData &d) {
        // The link names the calendar and the item without a date, so it stands for all
        // occurrences of the series.
        d.calendarLinks = QList<CalendarLink>{CalendarLink(QStringLiteral("trabalho:serie"), project.id, client.id, task.id)};
    });
    auto m = editor();
    EXPECT_EQ(m->title, QStringLiteral("Reunião"));
    EXPECT_EQ(m->notes, QStringLiteral("Pauta"));
    EXPECT_EQ(m->location, QString());
    EXPECT_EQ(m->start, Days::local(2026, 1, 7, 9));
    // 1800 seconds after the start.
    EXPECT_EQ(m->end, Days::local(2026, 1, 7, 9, 30));
    EXPECT_EQ(m->project, uuidText(project.id));
    EXPECT_EQ(m->client, uuidText(client.id));
    EXPECT_EQ(m->task, uuidText(task.id));
    EXPECT_TRUE(m->writable());

    // Gone from the fetch: the form keeps what it held, the links still come.
    desktop.setEvents({});
    calendar.refresh({QStringLiteral("trabalho")}, clock.now());
    ASSERT_TRUE(fixture::fetched(calendar));
    // The item comes from the first editor, since the agenda no longer has one to give.
    EventEditorModel lost(store, calendar, m->item(), space);
    lost.fill();
    EXPECT_EQ(lost.title, QString());
    // A new form that finds no occurrence has the hour from now as its first value, here 08:30 to
    // 09:30.
    EXPECT_EQ(lost.start, clock.now());
    EXPECT_EQ(lost.end, clock.now().addSeconds(3600));
    EXPECT_FALSE(lost.allDay);
    // The link is kept in the store and not in the desktop calendar, so the task is still known
    // when the occurrence is not.
    EXPECT_EQ(lost.task, uuidText(task.id));
    EXPECT_FALSE(lost.writable());
    EXPECT_FALSE(lost.canSaveToCalendar());
}

TEST_F(EditorModel, TheCalendarSaveIsOfferedOnlyForAWritableAuthorizedOccurrenceWithATitleAndAnEndAfterItsStart)
{
    struct Case {
        const char *what;
        std::function<void(EventEditorModel &)> change;
        bool offered;
    };
    // Each row changes one thing in a form that could be saved, so a refusal has a single cause.
    // The last row leaves the form alone and acts on the calendar.
    const Case cases[] = {
        {"as filled", [](EventEditorModel &) {}, true},
        {"blank title", [](EventEditorModel &m) { m.title = QStringLiteral(" \n\t "); }, false},
        {"one letter", [](EventEditorModel &m) { m.title = QStringLiteral(" x "); }, true},
        {"end at start", [](EventEditorModel &m) { m.end = m.start; }, false},
        {"end a minute later", [](EventEditorModel &m) { m.end = m.start.addSeconds(60); }, true},
        {"access withdrawn", [this](EventEditorModel &) { desktop.setAuthorized(false); }, false},
    };
    for (const Case &c : cases) {
        // Given again in each round so that no row depends on what another did to the access.
        desktop.setAuthorized(true);
        auto m = editor();
        c.change(*m);
        EXPECT_EQ(m->canSaveToCalendar(), c.offered) << c.what;
        EXPECT_TRUE(m->writable()) << c.what; // the read-only notice follows the calendar alone
    }
    auto holiday = editor(QStringLiteral("reis"), Days::local(2026, 1, 6, 12));
    // Its title and times are valid, so it is the calendar alone that stops the save.
    EXPECT_FALSE(holiday->writable());
    EXPECT_FALSE(holiday->canSaveToCalendar());
}

TEST_F(EditorModel, SavingTheLinksStoresOneLinkPerSeriesCompletedFromTheTask)
{
    auto m = editor();
    m->project = uuidText(other.id); // the task's project wins
    m->task = uuidText(task.id);
    ASSERT_TRUE(stored(store, m->saveLinks()));
    ASSERT_EQ(links().size(), 1);
    EXPECT_EQ(links()[0].id, QStringLiteral("trabalho:serie"));
    // The form named the other project, but the stored one is that of the task, and the client
    // follows from it although none was chosen by hand.
    EXPECT_EQ(links()[0].projectID, project.id);
    EXPECT_EQ(links()[0].clientID, client.id);
    EXPECT_EQ(links()[0].taskID, task.id);
    EXPECT_EQ(store.message(), QStringLiteral("Associações do compromisso guardadas."));
    // Links live in the store, so saving them does not touch the desktop calendar.
    EXPECT_EQ(desktop.saves(), 0);

    // Another occurrence of the series, now with nothing chosen: it replaces
    // the link rather than removing it.
    auto next = editor(QStringLiteral("serie"), Days::local(2026, 1, 8, 9));
    // Set on the 7th and seen on the 8th, as both share the link of the series.
    EXPECT_EQ(next->task, uuidText(task.id));
    next->project = next->client = next->task = QString();
    ASSERT_TRUE(stored(store, next->saveLinks()));
    ASSERT_EQ(links().size(), 1);
    EXPECT_EQ(links()[0].id, QStringLiteral("trabalho:serie"));
    // The link stays in the list with none of its three ids set. A removal would have left the
    // list empty.
    EXPECT_FALSE(links()[0].projectID || links()[0].clientID || links()[0].taskID);

    // A read-only calendar still keeps its links.
    auto holiday = editor(QStringLiteral("reis"), Days::local(2026, 1, 6, 12));
    holiday->client = QStringLiteral("not a uuid"); // counts as none
    holiday->project = uuidText(project.id);
    ASSERT_TRUE(stored(store, holiday->saveLinks()));
    EXPECT_EQ(links().size(), 2);
    EXPECT_EQ(links()[1].id, QStringLiteral("feriados:reis"));
    // The text that is no id did not block the save, and the client was filled in from the
    // project.
    EXPECT_EQ(links()[1].clientID, client.id);
}

TEST_F(EditorModel, SavingTheOccurrenceChangesItAloneStoresTheLinkAndFetchesAroundTheNewStart)
{
    auto m = editor();
    m->title = QStringLiteral(" Revisão ");
    m->location = QStringLiteral("Sala 2");
    m->start = Days::local(2026, 1, 7, 14);
    m->end = Days::local(2026, 1, 7, 15);
    m->task = uuidText(task.id);
    // The fixture has fetched before, so the count is compared with its value at this point and
    // not with zero.
    const int queries = desktop.queries();
    ASSERT_TRUE(stored(store, m->saveEvent())) << m->error.toStdString();
    // The lookup uses the original 09:00 although the occurrence is now at 14:00.
    EXPECT_EQ(storedTitle(Days::local(2026, 1, 7, 9)), QStringLiteral(" Revisão ")); // as typed
    EXPECT_EQ(storedTitle(Days::local(2026, 1, 8, 9)), QStringLiteral("Reunião"));
    ASSERT_EQ(links().size(), 1);
    EXPECT_EQ(links()[0].id, QStringLiteral("trabalho:serie"));
    EXPECT_EQ(links()[0].projectID, project.id);
    EXPECT_EQ(desktop.queries(), queries + 1);
    // The fetch starts 45 days before the new start, on 23 November at 14:00. Counted from the old
    // start it would be 09:00.
    EXPECT_EQ(desktop.lastFrom(), Days::addDays(Days::local(2026, 1, 7, 14), -45));
    EXPECT_EQ(store.message(), QStringLiteral("Compromisso atualizado no calendário original."));
    EXPECT_EQ(m->error, QString());
}

// Each way a save can fail, and what it leaves behind.
TEST_F(EditorModel, EveryFailureOfBothSavesIsReportedAndLeavesWhatItMust)
{
    const QString gone = QStringLiteral("O evento já não está disponível. Atualiza a agenda.");
    const QString taskGone = QStringLiteral("A tarefa associada já não está disponível neste espaço.");
    // Holds because the saves that do go through come after its last use: the counter runs over
    // the whole test and is not set back between the blocks.
    const auto expectUntouched = [&](const char *what) {
        EXPECT_EQ(desktop.saves(), 0) << what;
        EXPECT_TRUE(links().isEmpty()) << what;
    };

    // Both saves: the occurrence left the fetch.
    {
        auto m = editor();
        // A refresh for no calendars empties the fetch, while the editor still holds its item.
        calendar.refresh({}, clock.now());
        EXPECT_FALSE(m->saveLinks());
        EXPECT_EQ(m->error, gone);
        // Cleared so that the second message must come from the second save. Both saves make the
        // same check.
        m->error.clear();
        EXPECT_FALSE(m->saveEvent());
        EXPECT_EQ(m->error, gone);
        expectUntouched("missing occurrence");
        // Each block puts back what it changed, since the next one builds its editor from the same
        // calendar.
        calendar.refresh({QStringLiteral("trabalho"), QStringLiteral("feriados")}, clock.now());
        ASSERT_TRUE(fixture::fetched(calendar));
    }
    // Both saves: the chosen task was deleted meanwhile.
    {
        auto m = editor();
        // A new id belongs to no task, which looks the same as a task deleted after the form was
        // opened.
        m->task = uuidText(newId());
        EXPECT_FALSE(m->saveLinks());
        EXPECT_EQ(m->error, taskGone);
        m->error.clear();
        EXPECT_FALSE(m->saveEvent());
        EXPECT_EQ(m->error, taskGone);
        expectUntouched("task gone");
    }
    // The calendar save: access withdrawn.
    {
        auto m = editor();
        desktop.setAuthorized(false);
        EXPECT_FALSE(m->saveEvent());
        EXPECT_EQ(m->error, QStringLiteral("O evento já não está disponível ou a autorização foi retirada."));
        expectUntouched("unauthorized");
        desktop.setAuthorized(true);
    }
    // The calendar save: the occurrence moved in the calendar after the fetch,
    // and a calendar that takes no change.
    {
        auto m = editor();
        QList<CalendarEvent> moved = desktop.stored();
        // Five minutes are enough, as the save compares the start it was opened with. There is no
        // refresh after this, so the editor still passes its own check and it is the calendar that
        // turns the change down.
        moved[0].start = moved[0].start.addSeconds(300);
        const QList<CalendarEvent> before = desktop.stored();
        desktop.setEvents(moved);
        EXPECT_FALSE(m->saveEvent());
        EXPECT_EQ(m->error, QStringLiteral("Sem acesso de edição a este calendário. Atualiza a agenda e confirma as permissões."));
        desktop.setEvents(before);
        auto holiday = editor(QStringLiteral("reis"), Days::local(2026, 1, 6, 12));
        holiday->title = QStringLiteral("Reis");
        EXPECT_FALSE(holiday->saveEvent());
        // To the user a moved occurrence and a read-only calendar are told in the same words.
        EXPECT_EQ(holiday->error, m->error);
        expectUntouched("no edit access");
    }
    // The calendar save: the calendar refuses the write.
    {
        auto m = editor();
        m->title = QStringLiteral("Outra");
        desktop.setRefusal(QStringLiteral("Disco cheio."));
        const int queries = desktop.queries();
        EXPECT_FALSE(m->saveEvent());
        EXPECT_EQ(m->error, QStringLiteral("Disco cheio."));
        EXPECT_EQ(m->title, QStringLiteral("Outra")); // the form keeps the user's values
        EXPECT_EQ(storedTitle(Days::local(2026, 1, 7, 9)), QStringLiteral("Reunião"));
        // Nothing changed in the calendar, so there is nothing new to fetch.
        EXPECT_EQ(desktop.queries(), queries); // not fetched again
        expectUntouched("refused");
        desktop.setRefusal(std::nullopt);
    }
    // The link's write fails: the links alone report through the store; the
    // calendar save has changed the calendar and fetched again (the sheet
    // says the links were not kept).
    {
        // Holds the database for the length of the block, so writes to the store fail while the
        // desktop calendar still works.
        DatabaseLock lock(dir.path());
        ASSERT_TRUE(lock.held());
        auto m = editor();
        // Put there to show that a failed write of the links leaves the form's own message alone
        // and reports through the store.
        m->error = QStringLiteral("anterior");
        EXPECT_FALSE(stored(store, m->saveLinks()));
        EXPECT_EQ(m->error, QStringLiteral("anterior"));
        EXPECT_TRUE(store.error());
        m->title = QStringLiteral("Mudada");
        const int queries = desktop.queries();
        // The calendar is changed first and the link stored after it, and the failure of the
        // second does not undo the first. The result is false although the title below has
        // changed.
        EXPECT_FALSE(stored(store, m->saveEvent()));
        EXPECT_EQ(storedTitle(Days::local(2026, 1, 7, 9)), QStringLiteral("Mudada"));
        EXPECT_EQ(desktop.queries(), queries + 1);
        EXPECT_TRUE(links().isEmpty());
    }
    // A space no longer among the campus: the commit refuses it.
    {
        // Built by hand because editor() passes the space of the fixture, and this one needs an id
        // that no space has.
        EventEditorModel m(store, calendar, item(QStringLiteral("serie"), Days::local(2026, 1, 8, 9)), newId());
        m.fill();
        // The block before left an error in the store, which would otherwise be taken for the one
        // expected here.
        store.clearError();
        EXPECT_FALSE(m.saveLinks());
        EXPECT_EQ(store.error(), QStringLiteral("O espaço de destino já não existe."));
        EXPECT_EQ(m.error, QString());
    }
}
