/*
 * Checks Roster on worlds built in memory: which open tasks count as a character's, which
 * characters there are and which desks each one is offered. Each test fills a World, asks Roster
 * and compares titles or desk tags in order. The desk assignments build on one another, so the
 * steps of that test can't be reordered.
 */
#include "shared_fixtures.h"
#include "testing.h"

#include "app/roster.h"
#include "world/world.h"

namespace {
WorkTask task(const QString &title, const QString &owner, std::optional<QUuid> agent = std::nullopt,
              WorkStatus status = WorkStatus::todo, bool archived = false)
{
    WorkTask t(title);
    t.owner = owner;
    t.agentID = agent;
    t.status = status;
    t.archived = archived;
    return t;
}
} // namespace

TEST(Roster, ACharactersOpenTasksAreThoseItIsResponsibleFor)
{
    World w;
    Bot ana = fixture::agent(QStringLiteral("Ana"));
    w.bots = {ana};
    // No bot in the world has this id, so its task falls back to the owner text and counts for
    // "Tu".
    const QUuid removed = newId();
    w.work = WorkspaceData();
    w.work->tasks = {
        task("minha", "Tu"),
        task("da Ana", "Tu", ana.id, WorkStatus::review),
        task("de um agente removido", "Tu", removed, WorkStatus::progress),
        task("na receção", "Receção"),
        task("feita", "Tu", std::nullopt, WorkStatus::done),
        task("arquivada", "Tu", std::nullopt, WorkStatus::todo, true),
        task("dono Ana sem agente", "Ana"),
    };
    // "da Ana" has "Tu" as owner too, but its agent is in the world and outranks that text. The
    // done and archived tasks drop out.
    EXPECT_EQ(pluck(Roster::openTasks(w, QStringLiteral("Tu")), &WorkTask::title),
              (QList<QString>{"minha", "de um agente removido"}));
    EXPECT_EQ(pluck(Roster::openTasks(w, QStringLiteral("Ana")), &WorkTask::title),
              (QList<QString>{"da Ana", "dono Ana sem agente"}));
    // Renamed since: the task follows the agent's id.
    w.bots[0].name = QStringLiteral("Beatriz");
    // The task tied to "Ana" by owner text alone doesn't come along.
    EXPECT_EQ(pluck(Roster::openTasks(w, QStringLiteral("Beatriz")), &WorkTask::title), (QList<QString>{"da Ana"}));
    EXPECT_EQ(Roster::characters(w), (QList<QString>{"Tu", "Arquiteto", "Recursos Humanos", "Beatriz"}));
}

TEST(Roster, DesksOfferedLeaveOutThoseOfOthersAndNameTheirRoom)
{
    World w;
    w.studio = Studio(12, 8);
    const RoomObject mine(Furnishing::desk, 3, 1), theirs(Furnishing::desk, 6, 2), free(Furnishing::desk, 9, 5);
    w.studio->objects = {RoomObject(Furnishing::chair, 3, 2), mine, theirs, free};
    w.studio->zones = QList<RoomZone>{RoomZone(QStringLiteral("Lazer"), {}, 8, 4, 4, 4)};
    const auto tag = [](const RoomObject &o) { return o.id.toString(QUuid::WithoutBraces); };

    // No map: every desk is free.
    EXPECT_EQ(Roster::desks(w, QStringLiteral("Tu")).size(), 3);
    EXPECT_EQ(Roster::assigned(w, QStringLiteral("Tu")), QString());

    Roster::assign(w, QStringLiteral("Tu"), tag(mine));
    Roster::assign(w, QStringLiteral("Ana"), tag(theirs));
    // Labels count places from one: the desk at 3, 1 reads "4, 2". The one at 9, 5 falls inside
    // the zone that starts at 8, 4.
    EXPECT_EQ(Roster::desks(w, QStringLiteral("Tu")),
              (QList<Roster::DeskEntry>{{QStringLiteral("Área comum · 4, 2"), tag(mine)},
                                        {QStringLiteral("Lazer · 10, 6"), tag(free)}}));
    EXPECT_EQ(Roster::assigned(w, QStringLiteral("Tu")), tag(mine));
    EXPECT_EQ(pluck(Roster::desks(w, QStringLiteral("Rui")), &Roster::DeskEntry::tag), (QList<QString>{tag(free)}));

    // "Sem posto" takes the desk away and offers it again to everyone.
    Roster::assign(w, QStringLiteral("Ana"), QString());
    // The entry leaves the map; it isn't kept with an empty tag.
    EXPECT_FALSE(w.workstations->contains(QStringLiteral("Ana")));
    EXPECT_EQ(pluck(Roster::desks(w, QStringLiteral("Rui")), &Roster::DeskEntry::tag), (QList<QString>{tag(theirs), tag(free)}));
}
