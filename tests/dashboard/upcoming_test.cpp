/*
 * Checks the functions that turn workspace data into upcoming rows, an access question and project
 * summaries, with no store or widget involved. Each test fills WorkspaceData by hand, passes it to
 * the function under test and compares the rows, flags or label texts that come back. Small
 * helpers build sources and fetched events and flatten result rows into strings, so one comparison
 * covers both content and order. Where a function needs the current moment, it is handed one fixed
 * instant rather than reading a clock.
 */
#include "testing.h"
#include "finance/finance.h"

#include "calendar/services/bridge.h"
#include "core/identity.h"
#include "dashboard/projects.h"
#include "dashboard/upcoming.h"

namespace {

using namespace Dashboard;

// Every call takes a fresh id, so two sources stay distinct even under the same name; a caller
// that needs the id must read it from the returned source.
BriefingSource source(const QString &name, WorkspaceData data = {})
{
    return {newId(), name, std::move(data)};
}

// The calendar argument serves as both id and title, and so does the item, so a row's title tells
// which fetched event it came from. Each event lasts one hour.
CalendarEvent fetched(const QString &calendar, const QString &item, Instant start)
{
    CalendarEvent e;
    e.calendarID = calendar;
    e.calendarTitle = calendar;
    e.itemID = item;
    e.title = item;
    e.start = start;
    e.end = start.addSeconds(3600);
    return e;
}

// Joins space and title, as in "Loja · Reunião", so that a row credited to the wrong source fails
// just as a missing or misplaced one does.
QStringList rows(const QList<Upcoming> &list)
{
    QStringList out;
    for (const Upcoming &u : list)
        out << u.spaceName + QStringLiteral(" · ") + u.item.title;
    return out;
}

// Ten in the morning, so the start of today and the current moment are different instants and a
// mix-up between them shows in the rows.
const Instant upcomingNow = Days::local(2026, 12, 13, 10);

} // namespace

// Two spaces that chose the same calendar see its event once, under the
// first source; the window is the 14 days from today's midnight, and only
// the five earliest rows remain.
TEST(UpcomingRows, MergesSourcesByStartDropsRepeatsAndKeepsFive)
{
    WorkspaceData shopData, studioData;
    shopData.calendarIDs = QList<QString>{QStringLiteral("partilhado")};
    studioData.calendarIDs = QList<QString>{QStringLiteral("partilhado")};
    // Runs from 23:00 yesterday to 01:00 today. It starts before the window and is over by 10:00,
    // yet it is expected in the list because its end reaches past today's midnight.
    WorkEvent started(QStringLiteral("Desde ontem"), Days::local(2026, 12, 12, 23));
    started.endDate = Days::local(2026, 12, 13, 1);
    // The two sides of the window's end: counted from 13 December 00:00, 14 days reach 27 December
    // 00:00. This event starts exactly there and is left out, while the one at 23:00 on the 26th
    // is kept.
    WorkEvent day15(QStringLiteral("Dia 15"), Days::local(2026, 12, 27));
    WorkEvent day14(QStringLiteral("Dia 14"), Days::local(2026, 12, 26, 23));
    // Its date lies well inside the window, so only the archived flag can keep it out.
    WorkEvent hidden(QStringLiteral("Arquivado"), Days::local(2026, 12, 14, 9));
    hidden.archived = true;
    shopData.events = {started, day15, day14, hidden};
    WorkEvent late(QStringLiteral("Depois"), Days::local(2026, 12, 20, 9));
    studioData.events = {late};

    const QList<BriefingSource> sources{source(QStringLiteral("Loja"), shopData),
                                        source(QStringLiteral("Estúdio"), studioData)};
    // The first event belongs to the calendar both spaces chose; the second comes from one that
    // neither chose and must not appear, although its time is the same.
    const QList<CalendarEvent> events{fetched(QStringLiteral("partilhado"), QStringLiteral("Reunião"), Days::local(2026, 12, 15, 9)),
                                      fetched(QStringLiteral("outro"), QStringLiteral("Alheio"), Days::local(2026, 12, 15, 9))};

    // A limit of 10 is above the four rows expected, so whatever is absent was filtered out and
    // not cut off by the limit.
    const QList<Upcoming> all = upcoming(sources, events, upcomingNow, 10);
    EXPECT_EQ(rows(all), (QStringList{QStringLiteral("Loja · Desde ontem"), QStringLiteral("Loja · Reunião"),
                                      QStringLiteral("Estúdio · Depois"), QStringLiteral("Loja · Dia 14")}));
    EXPECT_EQ(all[1].spaceID, sources[0].id);

    WorkspaceData busy;
    // Appended from the latest day to the earliest, 20 December down to 14 December, so keeping
    // the first five without sorting would give the wrong rows.
    for (int day = 7; day >= 1; --day)
        busy.events.append(WorkEvent(QStringLiteral("Dia %1").arg(day), Days::local(2026, 12, 13 + day, 9)));
    const QList<Upcoming> five = upcoming({source(QStringLiteral("Loja"), busy)}, {}, upcomingNow);
    // Fatal on a mismatch, because first() and last() below need a list that is not empty.
    ASSERT_EQ(five.size(), 5);
    EXPECT_EQ(five.first().item.title, QStringLiteral("Dia 1"));
    EXPECT_EQ(five.last().item.title, QStringLiteral("Dia 5"));
}

TEST(UpcomingRows, AsksForAccessOnlyWhenAChosenCalendarCannotBeRead)
{
    WorkspaceData chose, chosenEmpty;
    chose.calendarIDs = QList<QString>{QStringLiteral("trabalho")};
    // A list that was set but holds no calendar: it has nothing to read, so it must not lead to a
    // request even without authorization.
    chosenEmpty.calendarIDs = QList<QString>();
    const struct {
        QList<BriefingSource> sources;
        bool authorized, asks;
    } cases[] = {
        {{source(QStringLiteral("A"), chose)}, true, false},
        {{source(QStringLiteral("A"), chose)}, false, true},
        {{source(QStringLiteral("A")), source(QStringLiteral("B"), chose)}, false, true},
        {{source(QStringLiteral("A")), source(QStringLiteral("B"), chosenEmpty)}, false, false},
        {{}, false, false},
    };
    // The source count and the authorization flag are printed on failure to tell which case broke.
    for (const auto &c : cases)
        EXPECT_EQ(needsCalendarAccess(c.sources, c.authorized), c.asks) << c.sources.size() << c.authorized;
}

// What a project card gathers: unarchived tasks and the done ones among
// them, the client even when archived, unarchived attachments and entries.
TEST(ProjectSummaries, CountTasksFilesAndEntriesOfTheProject)
{
    WorkspaceData space;
    WorkClient client(QStringLiteral("Cliente antigo"));
    client.archived = true;
    space.clients = QList<WorkClient>{client};
    WorkProject project(QStringLiteral("Lançamento"), QStringLiteral("Campanha de inverno"));
    project.clientID = client.id;
    WorkProject orphan(QStringLiteral("Sem cliente"));
    // An id that matches no client in the space, so the lookup has to end in an empty client and
    // not in some other one.
    orphan.clientID = newId();
    space.projects = {project, orphan};
    auto task = [&](WorkStatus status, bool archived) {
        WorkTask t(QStringLiteral("t"));
        t.projectID = project.id;
        t.status = status;
        t.archived = archived;
        return t;
    };
    // Five tasks, three of them done, but two of those are archived. That leaves three tasks with
    // one done, hence "1 de 3"; counting archived ones would give 3 of 5.
    space.tasks = {task(WorkStatus::done, false), task(WorkStatus::review, false), task(WorkStatus::todo, false),
                   task(WorkStatus::done, true), task(WorkStatus::done, true)};
    // One attachment counts, one is archived and one belongs to the other project, so the total of
    // 1 depends on both filters.
    WorkAttachment file, shelved, elsewhere;
    file.projectID = project.id;
    shelved.projectID = project.id;
    shelved.archived = true;
    elsewhere.projectID = orphan.id;
    space.attachments = QList<WorkAttachment>{file, shelved, elsewhere};
    FinanceEntry entry(QStringLiteral("Fatura"), 1000, FinanceKind::income, upcomingNow);
    entry.projectID = project.id;
    FinanceEntry old = entry;
    old.archived = true;
    space.finance = FinanceData();
    // The same entry is listed twice around an archived copy, and the expected total is 2: rows
    // are counted without merging equal ones.
    space.finance.edit().entries = {entry, old, entry};

    const ProjectSummary s = summarize(space, {}, project, upcomingNow);
    EXPECT_EQ(s.tasks.size(), 3);
    EXPECT_EQ(s.progress(), QStringLiteral("1 de 3 tarefas concluídas"));
    EXPECT_EQ(s.client, QStringLiteral("Cliente antigo"));
    EXPECT_EQ(attachmentsLine(s.attachments), QStringLiteral("1 ficheiros associados na Biblioteca"));
    EXPECT_EQ(entriesLine(s.entries), QStringLiteral("2 movimentos financeiros associados"));
    EXPECT_EQ(s.appointmentsTitle(), QStringLiteral("Compromissos · próximos 30 dias · 0"));

    const ProjectSummary none = summarize(space, {}, orphan, upcomingNow);
    EXPECT_EQ(none.progress(), QStringLiteral("0 de 0 tarefas concluídas"));
    EXPECT_FALSE(none.client);
}

TEST(ProjectSummaries, VisibleProjectsFollowTheSwitchAndTheSearch)
{
    WorkspaceData space;
    WorkProject a(QStringLiteral("Feira"), QStringLiteral("Stand de Lisboa"));
    WorkProject b(QStringLiteral("Catálogo"));
    WorkProject c(QStringLiteral("Arquivo"), QStringLiteral("Lisboa"));
    c.archived = true;
    space.projects = {a, b, c};
    // Returns titles in the order visibleProjects gives them, so the comparisons also hold it to
    // the order of the space's list.
    auto titles = [&](bool archived, const QString &query) {
        QStringList out;
        for (const WorkProject &p : visibleProjects(space, archived, query))
            out << p.title;
        return out;
    };
    EXPECT_EQ(titles(false, QString()), (QStringList{QStringLiteral("Feira"), QStringLiteral("Catálogo")}));
    // The query is in lower case while the detail says "Lisboa", so the match ignores case. The
    // archived project has the same word and must stay out.
    EXPECT_EQ(titles(false, QStringLiteral("lisboa")), QStringList{QStringLiteral("Feira")});
    // Across the end of the title and the start of the detail.
    EXPECT_EQ(titles(false, QStringLiteral("ira Stand")), QStringList{QStringLiteral("Feira")});
    EXPECT_EQ(titles(true, QStringLiteral("Lisboa")), QStringList{QStringLiteral("Arquivo")});
    // The title exists, but on an unarchived project: with the switch on, only archived ones are
    // searched.
    EXPECT_EQ(titles(true, QStringLiteral("Feira")), QStringList());
}
