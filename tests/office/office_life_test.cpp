#include "shared_fixtures.h"
#include "testing.h"

#include "office/office_layout.h"
#include "office/office_life.h"
#include "world/world.h"

#include <random>

namespace {
using Cells = QList<GridCell>;

const QString atDesk = QStringLiteral("À secretária");
const QString walking = QStringLiteral("A caminhar");
const QString onBreak = QStringLiteral("Em pausa");
const QString noPassage = QStringLiteral("Não há passagem livre até esse ponto. Verifica portas e mobiliário.");

// The standard office: desks of "Tu" (seat 2, 3), "Arquiteto" (8, 3),
// "Recursos Humanos" (14, 3) and "Marketing" (14, 10); the break room
// "Lazer" covers x 6..10, y 7..12 with its door at the top.
World office()
{
    World w;
    OfficeLayout::install(w);
    return w;
}

const Bot &marketing(const World &w)
{
    for (const Bot &b : w.bots)
        if (b.name == QStringLiteral("Marketing"))
            return b;
    throw std::logic_error("no Marketing");
}

struct Life : ::testing::Test {
    FixedClock clock{Instant{1000}};
    QList<qsizetype> offered; // how many cells each random choice was offered
    qsizetype choice = 0;
    OfficeLife life{clock, [this](qsizetype count) {
                        offered.append(count);
                        return std::min(choice, count - 1);
                    }};

    const Resident &who(const QString &name) const
    {
        const Resident *r = life.resident(name);
        if (!r)
            throw std::logic_error("no resident " + name.toStdString());
        return *r;
    }
    // Beats until nobody walks any more; returns how many it took.
    int settle(const World &w, int limit = 200)
    {
        for (int beat = 1; beat <= limit; ++beat) {
            life.tick(w);
            if (std::all_of(life.residents().cbegin(), life.residents().cend(),
                            [](const Resident &r) { return r.route.isEmpty(); }))
                return beat;
        }
        ADD_FAILURE() << "still walking after " << limit << " beats";
        return limit;
    }
};
} // namespace

TEST_F(Life, ResetSeatsEveryoneAtTheirDesksWithStaggeredDecisions)
{
    EXPECT_TRUE(life.residents().isEmpty());
    EXPECT_EQ(life.notice(),
              QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas."));
    World w = office();
    w.bots.append(fixture::agent(QStringLiteral("Pausado"), true));
    life.reset(w);
    EXPECT_EQ(pluck(life.residents(), &Resident::name),
              (QList<QString>{"Tu", "Arquiteto", "Recursos Humanos", "Marketing"}));
    EXPECT_EQ(pluck(life.residents(), &Resident::cell), (Cells{{2, 3}, {8, 3}, {14, 3}, {14, 10}}));
    for (qsizetype i = 0; i < life.residents().size(); ++i) {
        const Resident &r = life.residents()[i];
        EXPECT_EQ(r.status, atDesk);
        EXPECT_EQ(r.destinationStatus, atDesk);
        EXPECT_TRUE(r.route.isEmpty());
        EXPECT_EQ(r.nextChange, Instant{1000 + 18 + 9 * double(i)}) << r.name.toStdString();
    }
}

TEST_F(Life, ACampusShowsOnlyTheUserAndTheCharactersWithADesk)
{
    World w = office();
    w.spaces = QList<CampusSpace>{};
    w.workstations->remove(QStringLiteral("Arquiteto"));
    // The entry alone decides, even when its desk is gone.
    w.workstations->insert(QStringLiteral("Sem mesa"), newId());
    w.bots.append(fixture::agent(QStringLiteral("Sem mesa")));
    w.bots.append(fixture::agent(QStringLiteral("Sem entrada")));
    life.reset(w);
    EXPECT_EQ(pluck(life.residents(), &Resident::name),
              (QList<QString>{"Tu", "Recursos Humanos", "Marketing", "Sem mesa"}));
    EXPECT_EQ(who(QStringLiteral("Sem mesa")).status, QStringLiteral("Sem posto"));

    w.workstations.reset();
    life.reset(w);
    EXPECT_EQ(pluck(life.residents(), &Resident::name), (QList<QString>{"Tu"}));
    EXPECT_EQ(who(QStringLiteral("Tu")).status, QStringLiteral("Sem posto"));
}

TEST_F(Life, CharactersWithoutAUsableDeskStandAroundCellFiveFive)
{
    struct Case {
        qint64 size;
        Cells cells;
    };
    for (const Case &c : {Case{20, {{5, 5}, {5, 6}, {5, 5}}}, Case{5, {{4, 4}, {4, 4}, {4, 4}}}}) {
        World w;
        w.studio = Studio(c.size, c.size);
        // A desk whose seat is blocked, a chair named as a desk, a missing object.
        const RoomObject desk(Furnishing::desk, 1, 1), shelf(Furnishing::shelf, 1, 2), chair(Furnishing::chair, 3, 3);
        w.studio->objects = {desk, shelf, chair};
        w.workstations = QMap<QString, QUuid>{{QStringLiteral("Tu"), desk.id},
                                              {QStringLiteral("Arquiteto"), chair.id},
                                              {QStringLiteral("Recursos Humanos"), newId()}};
        life.reset(w);
        EXPECT_EQ(pluck(life.residents(), &Resident::cell), c.cells) << c.size;
        EXPECT_EQ(pluck(life.residents(), &Resident::status), QList<QString>(3, QStringLiteral("Sem posto")));
        EXPECT_FALSE(life.workstation(QStringLiteral("Tu"), w));
    }
}

TEST_F(Life, AMoveWalksTheRouteOneCellPerBeatAndArrivesWithItsStatus)
{
    const World w = office();
    life.reset(w);
    int signals = 0;
    QObject::connect(&life, &OfficeLife::residentsChanged, [&] { ++signals; });

    // From (2, 3) to (2, 6): through the door of "Direção", three steps.
    life.move(QStringLiteral("Tu"), GridCell(2, 6), QStringLiteral("A observar"), w);
    EXPECT_EQ(signals, 1);
    EXPECT_EQ(who(QStringLiteral("Tu")).route, (Cells{{2, 4}, {2, 5}, {2, 6}}));
    EXPECT_EQ(who(QStringLiteral("Tu")).status, walking);
    EXPECT_EQ(who(QStringLiteral("Tu")).nextChange, Instant{1020});
    life.tick(w);
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Tu")).cell, GridCell(2, 5));
    EXPECT_EQ(who(QStringLiteral("Tu")).status, walking);
    clock.advance(1);
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Tu")).cell, GridCell(2, 6));
    EXPECT_EQ(who(QStringLiteral("Tu")).status, QStringLiteral("A observar"));
    EXPECT_EQ(who(QStringLiteral("Tu")).nextChange, Instant{1013});

    // Already there: no route, the new status at once.
    life.move(QStringLiteral("Tu"), GridCell(2, 6), QStringLiteral("Aqui"), w);
    EXPECT_TRUE(who(QStringLiteral("Tu")).route.isEmpty());
    EXPECT_EQ(who(QStringLiteral("Tu")).status, QStringLiteral("Aqui"));
    EXPECT_EQ(life.notice(),
              QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas."));

    // Nobody of that name: nothing at all.
    life.move(QStringLiteral("Ninguém"), GridCell(2, 5), atDesk, w);
    EXPECT_EQ(life.notice(),
              QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas."));
}

TEST_F(Life, AWalkWithoutPassageLeavesTheResidentAndSaysSo)
{
    const World w = office();
    life.reset(w);
    const Resident before = who(QStringLiteral("Tu"));
    // Off the plan, onto a desk or a plant.
    for (const GridCell to : {GridCell(-1, 0), GridCell(18, 3), GridCell(8, 2), GridCell(0, 0)}) {
        life.move(QStringLiteral("Tu"), to, QStringLiteral("A observar"), w);
        EXPECT_EQ(life.notice(), noPassage);
        EXPECT_EQ(who(QStringLiteral("Tu")), before);
    }
    // A later walk does not clear the notice.
    life.move(QStringLiteral("Tu"), GridCell(1, 1), QStringLiteral("A observar"), w);
    EXPECT_EQ(who(QStringLiteral("Tu")).status, walking);
    EXPECT_EQ(life.notice(), noPassage);
}

TEST_F(Life, ACharacterGoesOnABreakAndComesBackToItsDesk)
{
    const World w = office();
    life.reset(w);
    clock.advance(28); // past the Architect's first decision (27 s), not Human Resources' (36 s)
    choice = 0;        // the first walkable cell of "Lazer", row by row: (6, 7)
    life.tick(w);
    ASSERT_EQ(offered, QList<qsizetype>{23}); // 30 cells, 7 with furniture
    const Resident &architect = who(QStringLiteral("Arquiteto"));
    EXPECT_EQ(architect.status, walking);
    EXPECT_EQ(architect.destinationStatus, onBreak);
    EXPECT_EQ(architect.route.last(), GridCell(6, 7));
    EXPECT_EQ(architect.nextChange, Instant{1028 + 20});
    EXPECT_EQ(who(QStringLiteral("Recursos Humanos")).status, atDesk);

    settle(w);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).cell, GridCell(6, 7));
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).status, onBreak);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).nextChange, Instant{1028 + 12});

    clock.advance(12); // not strictly later yet
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).status, onBreak);
    clock.advance(1);
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).destinationStatus, atDesk);
    settle(w);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).cell, GridCell(8, 3));
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).status, atDesk);
    // The user never moves by itself, however long the office runs.
    EXPECT_EQ(who(QStringLiteral("Tu")).cell, GridCell(2, 3));
    for (int minute = 0; minute < 10; ++minute) {
        clock.advance(60);
        settle(w);
    }
    EXPECT_EQ(who(QStringLiteral("Tu")).cell, GridCell(2, 3));
    EXPECT_EQ(who(QStringLiteral("Tu")).status, atDesk);
}

TEST_F(Life, ABreakRoomThatCannotBeUsedKeepsPeopleAtTheirDesks)
{
    // No break room at all: the decision sends the character to its desk.
    World none = office();
    none.studio->zones->removeIf([](const RoomZone &z) { return z.name == QStringLiteral("Lazer"); });
    life.reset(none);
    clock.advance(28);
    life.tick(none);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).status, atDesk);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).nextChange, Instant{1048});

    // Every cell of the room furnished: nobody leaves, nothing is offered.
    World full = office();
    for (qint64 y = 7; y < 13; ++y)
        for (qint64 x = 6; x < 11; ++x)
            full.studio->objects.append(RoomObject(Furnishing::plant, x, y));
    life.reset(full);
    clock.advance(28);
    life.tick(full);
    EXPECT_TRUE(offered.isEmpty());
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).cell, GridCell(8, 3));
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).status, atDesk);

    // Walled in without a door: every attempt shows the notice.
    World shut = office();
    shut.studio->partitions->removeIf([](const Partition &p) { return p.x == 8 && p.y == 6; });
    life.reset(shut);
    clock.advance(28);
    life.tick(shut);
    EXPECT_EQ(life.notice(), noPassage);
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).cell, GridCell(8, 3));
    EXPECT_EQ(who(QStringLiteral("Arquiteto")).nextChange, clock.now().addSeconds(20));
}

TEST_F(Life, AWalkFollowsTheRouteItWasGivenEvenWhenThePlanChanges)
{
    World w = office();
    life.reset(w);
    life.move(QStringLiteral("Tu"), GridCell(2, 6), QStringLiteral("A observar"), w);
    // A cabinet lands on the way: the walk goes on as computed.
    w.studio->objects.append(RoomObject(Furnishing::cabinet, 2, 5));
    EXPECT_EQ(settle(w), 3);
    EXPECT_EQ(who(QStringLiteral("Tu")).cell, GridCell(2, 6));
}

TEST_F(Life, AnAgentWithARunGoesToItsDeskAndShowsTheRunsState)
{
    World w = office();
    life.reset(w);
    const QUuid agentID = marketing(w).id;
    // On a break in "Lazer" when the run starts.
    life.move(QStringLiteral("Marketing"), GridCell(8, 11), onBreak, w);
    settle(w);
    ASSERT_EQ(who(QStringLiteral("Marketing")).status, onBreak);

    AgentRun run = fixture::run(RunState::running);
    run.agentID = agentID;
    AgentRun over = fixture::run(RunState::failed);
    over.agentID = agentID;
    w.work = WorkspaceData();
    w.work->runs = QList<AgentRun>{over, run};
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Marketing")).status, walking);
    EXPECT_EQ(who(QStringLiteral("Marketing")).destinationStatus, QStringLiteral("A preparar proposta com IA"));
    settle(w);
    EXPECT_EQ(who(QStringLiteral("Marketing")).cell, GridCell(14, 10));
    EXPECT_EQ(who(QStringLiteral("Marketing")).status, QStringLiteral("A preparar proposta com IA"));

    // While the run lasts, no break.
    clock.advance(600);
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Marketing")).cell, GridCell(14, 10));
    EXPECT_EQ(who(QStringLiteral("Marketing")).status, QStringLiteral("A preparar proposta com IA"));

    w.work->runs->last().state = RunState::review;
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Marketing")).status, QStringLiteral("Resultado para aprovação"));
    EXPECT_TRUE(who(QStringLiteral("Marketing")).route.isEmpty());

    // Once approved, the next idle decision seats it as usual.
    w.work->runs->last().state = RunState::done;
    life.tick(w);
    EXPECT_EQ(who(QStringLiteral("Marketing")).status, atDesk);
    EXPECT_EQ(who(QStringLiteral("Marketing")).cell, GridCell(14, 10));
}

TEST_F(Life, AnAgentWithARunButNoUsableDeskNeverShowsTheRun)
{
    World w = office();
    w.workstations->remove(QStringLiteral("Marketing"));
    AgentRun run = fixture::run(RunState::running);
    run.agentID = marketing(w).id;
    w.work = WorkspaceData();
    w.work->runs = QList<AgentRun>{run};
    life.reset(w);
    for (int beat = 0; beat < 50; ++beat) {
        clock.advance(5);
        life.tick(w);
        EXPECT_NE(who(QStringLiteral("Marketing")).status, QStringLiteral("A preparar proposta com IA"));
    }
    EXPECT_EQ(who(QStringLiteral("Marketing")).status, QStringLiteral("Sem posto"));
}

TEST_F(Life, AMeetingSeatsTheFixedCharactersAsFarAsTheChairsGo)
{
    World w = office();
    life.reset(w);
    life.meeting(w);
    EXPECT_EQ(life.notice(), QStringLiteral("Reunião convocada. Os participantes deslocam-se pelas passagens livres."));
    settle(w);
    EXPECT_EQ(pluck(life.residents(), &Resident::cell), (Cells{{1, 9}, {3, 9}, {1, 10}, {14, 10}}));
    EXPECT_EQ(pluck(life.residents(), &Resident::status),
              (QList<QString>{"Em reunião", "Em reunião", "Em reunião", atDesk}));

    // Two chairs: "Recursos Humanos" stays where it is.
    w.studio->objects.removeIf([](const RoomObject &o) { return o.kind == Furnishing::chair && o.y == 10 && o.x < 5; });
    life.reset(w);
    life.meeting(w);
    settle(w);
    EXPECT_EQ(pluck(life.residents(), &Resident::cell), (Cells{{1, 9}, {3, 9}, {14, 3}, {14, 10}}));

    // No meeting room: nobody moves.
    World plain;
    life.reset(plain);
    const QList<Resident> before = life.residents();
    life.meeting(plain);
    EXPECT_EQ(life.notice(), QStringLiteral("Cria uma sala chamada Reuniões."));
    EXPECT_EQ(life.residents(), before);
}

TEST_F(Life, AWalkByNameMovesTheFirstResidentOfThatName)
{
    World w = office();
    w.bots.append(fixture::agent(QStringLiteral("Arquiteto")));
    life.reset(w);
    ASSERT_EQ(life.residents().size(), 5);
    life.move(QStringLiteral("Arquiteto"), GridCell(8, 5), QStringLiteral("A observar"), w);
    EXPECT_EQ(life.residents()[1].destinationStatus, QStringLiteral("A observar"));
    EXPECT_EQ(life.residents()[4].destinationStatus, atDesk);
}

TEST_F(Life, QuietForTellsWhenTheNextBeatCanChangeSomething)
{
    World w = office();
    life.reset(w);
    // Everyone seated: the Architect decides first, 27 s after the reset
    // ("Tu" never decides by itself).
    EXPECT_EQ(life.quietFor(w), 27.0);
    clock.advance(26);
    EXPECT_EQ(life.quietFor(w), 1.0);
    // Its moment must have passed: a beat on it still changes nothing.
    clock.advance(1);
    const QList<Resident> before = life.residents();
    life.tick(w);
    EXPECT_EQ(life.residents(), before);
    clock.advance(0.5);
    EXPECT_EQ(life.quietFor(w), 0.0);

    // A walker steps on every beat.
    life.reset(w);
    life.move(QStringLiteral("Tu"), GridCell(5, 5), QStringLiteral("A observar"), w);
    EXPECT_EQ(life.quietFor(w), 0.0);
    settle(w);
    EXPECT_GT(*life.quietFor(w), 0.0);

    // An agent with a run acts until it sits at its desk showing the run;
    // then it has no idle decision while the run lasts.
    life.move(QStringLiteral("Marketing"), GridCell(8, 11), onBreak, w);
    settle(w);
    EXPECT_GT(*life.quietFor(w), 0.0);
    AgentRun run = fixture::run(RunState::running);
    run.agentID = marketing(w).id;
    w.work = WorkspaceData();
    w.work->runs = QList<AgentRun>{run};
    EXPECT_EQ(life.quietFor(w), 0.0);
    settle(w);
    ASSERT_EQ(who(QStringLiteral("Marketing")).status, QStringLiteral("A preparar proposta com IA"));
    clock.advance(600);
    life.tick(w); // the others' decisions, due long ago
    settle(w);
    const std::optional<double> quiet = life.quietFor(w);
    ASSERT_TRUE(quiet);
    EXPECT_GT(*quiet, 0.0);
    const double architect = who(QStringLiteral("Arquiteto")).nextChange.seconds;
    const double people = who(QStringLiteral("Recursos Humanos")).nextChange.seconds;
    EXPECT_EQ(*quiet, std::min(architect, people) - clock.now().seconds);

    // Nobody who ever decides: only "Tu" in a campus without desks.
    World campus;
    campus.spaces = QList<CampusSpace>{};
    life.reset(campus);
    ASSERT_EQ(life.residents().size(), 1);
    EXPECT_EQ(life.quietFor(campus), std::nullopt);
}

// Whatever happens in the office, a beat taken while quietFor says the
// office is quiet leaves every resident and the notice as they were, and
// so does a beat taken just before the quiet time runs out. The world
// changes (a run starts, moves to review, ends; the user walks) while the
// office is quiet, where a missed change would show.
TEST_F(Life, BeatsTakenWhileQuietChangeNothing)
{
    World w = office();
    w.bots.append(fixture::agent(QStringLiteral("Vendas")));
    const auto plant = std::find_if(w.studio->objects.cbegin(), w.studio->objects.cend(),
                                    [](const RoomObject &o) { return o.kind == Furnishing::plant; });
    w.workstations->insert(QStringLiteral("Vendas"), plant->id); // not a desk: "Sem posto"
    std::mt19937 random(11);
    life.reset(w);
    AgentRun run = fixture::run(RunState::running);
    run.agentID = marketing(w).id;
    const std::function<void()> events[] = {
        [&] { w.work = WorkspaceData(); w.work->runs = QList<AgentRun>{run}; },
        [&] { w.work->runs->first().state = RunState::review; },
        [&] { life.move(QStringLiteral("Tu"), GridCell(9, 9), QStringLiteral("A observar"), w); },
        [&] { w.work->runs->first().state = RunState::done; },
        [&] { w.work->runs->first().state = RunState::running; },
        [&] { life.move(QStringLiteral("Tu"), GridCell(2, 3), QStringLiteral("A observar"), w); },
        [&] { w.work->runs->clear(); },
    };
    qsizetype next = 0;
    int quietBeats = 0, skipped = 0;
    const auto quiet = [&] {
        const std::optional<double> q = life.quietFor(w);
        return !q || *q > 0;
    };
    for (int beat = 0; beat < 4000; ++beat) {
        choice = qsizetype(random() % 20);
        if (next < qsizetype(std::size(events)) && beat >= 400 * (next + 1) && quiet())
            events[next++]();
        const std::optional<double> q = life.quietFor(w);
        const QList<Resident> before = life.residents();
        const QString notice = life.notice();
        if (!q || *q > 0) {
            ++quietBeats;
            // Sleeping through the quiet time, as the scene does.
            if (q && *q > 0.64) {
                clock.advance(*q - 0.01);
                ++skipped;
            }
            life.tick(w);
            EXPECT_EQ(life.residents(), before) << "beat " << beat;
            EXPECT_EQ(life.notice(), notice) << "beat " << beat;
        } else {
            life.tick(w);
        }
        clock.advance(0.32);
    }
    EXPECT_EQ(next, qsizetype(std::size(events)));
    EXPECT_GT(quietBeats, 100);
    EXPECT_GT(skipped, 50);
}
