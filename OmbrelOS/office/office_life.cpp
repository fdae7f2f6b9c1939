/*
 * Moves the office's residents about the plan and keeps their status. `reset` builds the list;
 * after that `tick` advances it one beat at a time, while `move` and `meeting` send residents off
 * on request. All three go through `walk`, which only stores a route and a destination status;
 * later beats take the steps. `quietFor` repeats the tests of `tick` without acting, so a change
 * to the rules of one must be made in the other.
 */
#include "office/office_life.h"

#include "agents/run.h"
#include "core/text.h"
#include "world/world.h"

#include <QRandomGenerator>

// What one operation reads of the world, gathered once: the active plan
// (derived afresh by World::environment, so read it once per call), the
// workstation map and the agents.
struct OfficeLife::Floor {
    // A reference, so a Floor must not outlive the world it was made from; the plan beside it is
    // its own member.
    const World &world;
    Studio plan;

    explicit Floor(const World &world) : world(world), plan(world.environment()) {}

    // Goes from name to workstation id to object to seat cell. The result is the cell to stand on,
    // not the desk's own: a desk at (2, 2) with rotation 0 gives (2, 3). A missing entry, an
    // object that is not a desk or a blocked seat gives none.
    std::optional<GridCell> desk(const QString &name) const
    {
        if (!world.workstations)
            return std::nullopt;
        const QUuid *id = Text::findKey(*world.workstations, name);
        if (!id)
            return std::nullopt;
        for (const RoomObject &o : plan.objects) {
            if (o.id != *id || o.kind != Furnishing::desk)
                continue;
            const GridCell seat = plan.seat(o);
            if (plan.walkable(seat))
                return seat;
            return std::nullopt;
        }
        return std::nullopt;
    }

    // The pointer leads into this Floor's plan and dies with it.
    const RoomZone *zone(const QString &name) const
    {
        if (!plan.zones)
            return nullptr;
        for (const RoomZone &z : *plan.zones)
            if (Text::same(z.name, name))
                return &z;
        return nullptr;
    }

    const Bot *agent(const QString &name) const
    {
        for (const Bot &b : world.bots)
            if (Text::same(b.name, name))
                return &b;
        return nullptr;
    }

    // The agent's first run that is in flight or awaits review.
    std::optional<RunState> activeRun(const QUuid &agentID) const
    {
        if (!world.work || !world.work->runs)
            return std::nullopt;
        for (const AgentRun &r : *world.work->runs)
            if (r.agentID == agentID && (r.state == RunState::running || r.state == RunState::review))
                return r.state;
        return std::nullopt;
    }
};

OfficeLife::OfficeLife(const Clock &clock, Pick pick, QObject *parent)
    : QObject(parent), m_clock(clock), m_pick(std::move(pick))
{
    // A pick takes a count and returns an index below it. The count must be above 0, which `tick`
    // ensures by asking only when it has found cells.
    if (!m_pick)
        m_pick = [](qsizetype count) { return qsizetype(QRandomGenerator::global()->bounded(quint64(count))); };
}

// The pointer leads into `m_residents`, so it must not be kept across a `reset`, which replaces
// the list.
const Resident *OfficeLife::resident(const QString &name) const
{
    for (const Resident &r : m_residents)
        if (Text::same(r.name, name))
            return &r;
    return nullptr;
}

void OfficeLife::setNotice(const QString &text)
{
    m_notice = text;
    Q_EMIT noticeChanged();
}

std::optional<GridCell> OfficeLife::workstation(const QString &name, const World &world) const
{
    return Floor(world).desk(name);
}

void OfficeLife::reset(const World &world)
{
    const Floor floor(world);
    // The order matters below: a resident's index sets its fallback cell and the time of its first
    // idle decision.
    QList<QString> names{user(), architect(), humanResources()};
    for (const Bot &b : world.bots)
        if (!b.isSuspended())
            names.append(b.name);
    if (world.spaces) {
        // A campus shows a character only while it has a desk assigned (the
        // entry decides, not whether the desk still stands).
        names.removeIf([&](const QString &n) {
            return !Text::same(n, user()) && !(world.workstations && Text::findKey(*world.workstations, n));
        });
    }

    const Instant now = m_clock.now();
    QList<Resident> fresh;
    fresh.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const std::optional<GridCell> seat = floor.desk(names[i]);
        // Residents without a seat stand in column 5, on row 5 for an even index and row 6 for an
        // odd one, pulled in to the last column or row on a smaller plan.
        const GridCell fallback(std::min<qint64>(floor.plan.width - 1, 5),
                                std::min<qint64>(floor.plan.depth - 1, 5 + qint64(i % 2)));
        // The first decisions fall due 18, 27, 36 and so on seconds from now, so the residents do
        // not all get up in the same beat.
        Resident r(names[i], seat.value_or(fallback), now.addSeconds(18 + 9 * double(i)));
        r.status = seat ? OfficeStatus::atDesk() : OfficeStatus::noDesk();
        fresh.append(std::move(r));
    }
    m_residents = std::move(fresh);
    Q_EMIT residentsChanged();
}

// Returns whether the resident was changed; the caller emits `residentsChanged`, so that several
// walks can share one signal. On failure the resident keeps its cell, route and status.
bool OfficeLife::walk(qsizetype index, GridCell to, const QString &status, const Floor &floor)
{
    Resident &r = m_residents[index];
    QList<GridCell> route = floor.plan.route(r.cell, to);
    // `Studio::route` is empty both when there is no way and when the resident is already there;
    // comparing the cells tells the two apart.
    if (route.isEmpty() && r.cell != to) {
        setNotice(OfficeNotice::noPassage());
        return false;
    }
    // Must come before the route is moved from on the next line. An empty route means the resident
    // has arrived, so the final status applies at once.
    r.status = route.isEmpty() ? status : OfficeStatus::walking();
    r.route = std::move(route);
    r.destinationStatus = status;
    r.nextChange = m_clock.now().addSeconds(20);
    return true;
}

void OfficeLife::move(const QString &name, GridCell to, const QString &status, const World &world)
{
    for (qsizetype i = 0; i < m_residents.size(); ++i) {
        if (!Text::same(m_residents[i].name, name))
            continue;
        if (walk(i, to, status, Floor(world)))
            Q_EMIT residentsChanged();
        return;
    }
}

void OfficeLife::tick(const World &world)
{
    // One Floor serves the whole beat, so the plan is derived once and not per resident.
    const Floor floor(world);
    const qsizetype count = m_residents.size();
    bool changed = false;
    // A move by name walks the first resident of that name, as every caller's does.
    const auto walkByName = [&](const QString &name, GridCell to, const QString &status) {
        for (qsizetype j = 0; j < m_residents.size(); ++j)
            if (Text::same(m_residents[j].name, name)) {
                changed |= walk(j, to, status, floor);
                return;
            }
    };

    for (qsizetype i = 0; i < count && i < m_residents.size(); ++i) {
        // A. An agent with a run in flight or awaiting review goes to its
        // desk and shows the run's state there; its idle decisions wait.
        if (const Bot *agent = floor.agent(m_residents[i].name)) {
            const std::optional<RunState> run = floor.activeRun(agent->id);
            const std::optional<GridCell> desk = run ? floor.desk(agent->name) : std::nullopt;
            if (run && desk) {
                const QString wanted =
                    *run == RunState::running ? OfficeStatus::preparing() : OfficeStatus::awaitingApproval();
                // Once the walk is under way `destinationStatus` equals `wanted`, so the route is
                // not computed afresh each beat. If the run passes from running to review on the
                // way, the two differ again and the walk is renewed with the new status. A walk
                // begun here takes its first step in this same beat, under B.
                if (m_residents[i].cell != *desk && m_residents[i].destinationStatus != wanted)
                    walkByName(agent->name, *desk, wanted);
                Resident &r = m_residents[i];
                if (r.cell == *desk) {
                    // Writes only on a difference, so an agent settled at its desk causes no
                    // signal on later beats.
                    if (!r.route.isEmpty() || r.status != wanted || r.destinationStatus != wanted) {
                        r.route.clear();
                        r.status = wanted;
                        r.destinationStatus = wanted;
                        changed = true;
                    }
                    continue;
                }
            }
        }

        Resident &r = m_residents[i];
        // B. A walker takes its next step; the route is walked as computed.
        if (!r.route.isEmpty()) {
            r.cell = r.route.takeFirst();
            if (r.route.isEmpty()) {
                r.status = r.destinationStatus;
                // Replaces the 20 seconds set when the walk began: the wait counts from arrival.
                r.nextChange = m_clock.now().addSeconds(12);
            }
            changed = true;
            continue;
        }

        // C. An idle decision, when its time has come. The user never decides.
        if (Text::same(r.name, user()) || !(m_clock.now() > r.nextChange))
            continue;
        const QString name = r.name;
        // Only a resident at its desk leaves for a break; one with any other status heads back to
        // its desk.
        const RoomZone *lounge = Text::same(r.status, OfficeStatus::atDesk()) ? floor.zone(breakRoom()) : nullptr;
        if (lounge) {
            QList<GridCell> cells;
            for (qint64 y = lounge->y; y < lounge->y + lounge->depth; ++y)
                for (qint64 x = lounge->x; x < lounge->x + lounge->width; ++x)
                    if (floor.plan.walkable(GridCell(x, y)))
                        cells.append(GridCell(x, y));
            if (!cells.isEmpty()) {
                // Keeps a supplied pick within the list: with 5 cells, a pick of 7 becomes 4.
                const qsizetype pick = std::clamp<qsizetype>(m_pick(cells.size()), 0, cells.size() - 1);
                walkByName(name, cells[pick], OfficeStatus::onBreak());
            }
        } else if (const std::optional<GridCell> desk = floor.desk(name)) {
            // If the resident is already on its seat the route is empty and only the status
            // changes. That is how an agent whose run has ended goes from the run's status back to
            // being at its desk.
            walkByName(name, *desk, OfficeStatus::atDesk());
        }
        // Set even when no walk began; otherwise a resident with nowhere to go would decide again
        // on every beat.
        m_residents[i].nextChange = m_clock.now().addSeconds(20);
        changed = true;
    }
    if (changed)
        Q_EMIT residentsChanged();
}

// Gives the seconds until the next idle decision, 0 when a beat has something to do now, and none
// when no resident is waiting for a time.
std::optional<double> OfficeLife::quietFor(const World &world) const
{
    // The same tests as a beat's, in its order; whatever would make the beat
    // act answers 0 at once.
    const Floor floor(world);
    const Instant now = m_clock.now();
    std::optional<double> soonest;
    for (const Resident &r : m_residents) {
        if (!r.route.isEmpty())
            return 0.0;
        if (const Bot *agent = floor.agent(r.name)) {
            const std::optional<RunState> run = floor.activeRun(agent->id);
            const std::optional<GridCell> desk = run ? floor.desk(agent->name) : std::nullopt;
            if (run && desk) {
                const QString wanted =
                    *run == RunState::running ? OfficeStatus::preparing() : OfficeStatus::awaitingApproval();
                if (r.cell != *desk || r.status != wanted || r.destinationStatus != wanted)
                    return 0.0;
                continue; // settled at its desk: no idle decision while the run lasts
            }
        }
        if (Text::same(r.name, user()))
            continue;
        if (now > r.nextChange)
            return 0.0;
        // Not negative, since times already past were answered above. The shortest wait wins: with
        // 7 and 3 seconds left the answer is 3.
        const double wait = r.nextChange.seconds - now.seconds;
        soonest = soonest ? std::min(*soonest, wait) : wait;
    }
    return soonest;
}

void OfficeLife::meeting(const World &world)
{
    const Floor floor(world);
    const RoomZone *room = floor.zone(meetingRoom());
    if (!room) {
        setNotice(OfficeNotice::noMeetingRoom());
        return;
    }
    QList<GridCell> chairs;
    for (const RoomObject &o : floor.plan.objects)
        if (o.kind == Furnishing::chair && room->contains(o.x, o.y))
            chairs.append(GridCell(o.x, o.y));
    bool changed = false;
    const QString participants[] = {user(), architect(), humanResources()};
    // Chair i goes to participant i, so with two chairs the third participant is not called, and
    // the chair of someone who is not a resident stays free.
    for (qsizetype i = 0; i < 3 && i < chairs.size(); ++i)
        for (qsizetype j = 0; j < m_residents.size(); ++j)
            if (Text::same(m_residents[j].name, participants[i])) {
                changed |= walk(j, chairs[i], OfficeStatus::inMeeting(), floor);
                break;
            }
    if (changed)
        Q_EMIT residentsChanged();
    // Comes after the walks so that this notice is the one left standing, over any about a blocked
    // passage.
    setNotice(OfficeNotice::meetingCalled());
}
