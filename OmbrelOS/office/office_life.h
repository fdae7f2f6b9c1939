#pragma once
// The living office as a small world in motion: the user ("Tu"), the
// Architect, Human Resources and the space's agents sit at their desks,
// walk the floor grid to the break room "Lazer" and back, gather in
// "Reuniões" when a meeting is called, and an agent whose AI run is in
// flight or awaits approval walks to its desk and says so.
//
// The controller keeps no reference to the world: every operation is given
// the current World and only reads it; nothing here is ever committed. Time
// and chance are injected, so a test can step it beat by beat.
#include "core/instant.h"
#include "office/grid.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

struct World;

// One walking character. Its name is its identity.
struct Resident {
    QString name;
    GridCell cell;
    QList<GridCell> route; // the steps still to walk, next first; never the current cell
    QString status = atDesk();
    QString destinationStatus = atDesk(); // taken when the route runs out
    Instant nextChange;                    // earliest moment of the next idle decision

    Resident(QString name, GridCell cell, Instant nextChange)
        : name(std::move(name)), cell(cell), nextChange(nextChange) {}

    static QString atDesk() { return QStringLiteral("À secretária"); }
    bool operator==(const Resident &) const = default;
};

namespace OfficeStatus {
inline QString atDesk() { return Resident::atDesk(); }
inline QString noDesk() { return QStringLiteral("Sem posto"); }
inline QString walking() { return QStringLiteral("A caminhar"); }
inline QString onBreak() { return QStringLiteral("Em pausa"); }
inline QString inMeeting() { return QStringLiteral("Em reunião"); }
inline QString preparing() { return QStringLiteral("A preparar proposta com IA"); }
inline QString awaitingApproval() { return QStringLiteral("Resultado para aprovação"); }
inline QString watching() { return QStringLiteral("A observar"); }
} // namespace OfficeStatus

namespace OfficeNotice {
inline QString first()
{
    return QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas.");
}
inline QString noPassage() { return QStringLiteral("Não há passagem livre até esse ponto. Verifica portas e mobiliário."); }
inline QString noMeetingRoom() { return QStringLiteral("Cria uma sala chamada Reuniões."); }
inline QString meetingCalled()
{
    return QStringLiteral("Reunião convocada. Os participantes deslocam-se pelas passagens livres.");
}
} // namespace OfficeNotice

class OfficeLife final : public QObject {
    Q_OBJECT
public:
    // A uniform choice of an index in 0 .. count - 1 (count > 0).
    using Pick = std::function<qsizetype(qsizetype count)>;

    // `clock` outlives the controller. Without `pick`, the global random
    // generator chooses.
    explicit OfficeLife(const Clock &clock = Clock::system(), Pick pick = {}, QObject *parent = nullptr);

    static QString user() { return QStringLiteral("Tu"); }
    static QString architect() { return QStringLiteral("Arquiteto"); }
    static QString humanResources() { return QStringLiteral("Recursos Humanos"); }
    static QString breakRoom() { return QStringLiteral("Lazer"); }
    static QString meetingRoom() { return QStringLiteral("Reuniões"); }

    const QList<Resident> &residents() const { return m_residents; }
    const QString &notice() const { return m_notice; }
    // The first resident of that name, or null.
    const Resident *resident(const QString &name) const;

    // A fresh list for the world's active space: the three fixed characters
    // and the agents that are not suspended; in a campus world only "Tu"
    // and the names that have a workstation. Each stands at its desk's seat
    // (or near cell (5, 5) without one) with staggered idle decisions.
    // The notice stays.
    void reset(const World &world);
    // The seat of the character's desk, when the desk exists and its seat
    // is walkable.
    std::optional<GridCell> workstation(const QString &name, const World &world) const;
    // Starts a walk of the first resident of that name to `to`, taking
    // `status` on arrival (at once when it already stands there). Without a
    // route the resident stays as it was and the notice says so.
    void move(const QString &name, GridCell to, const QString &status, const World &world);
    // One beat: agents with an active run go to (or stay at) their desks,
    // walkers advance one cell, and residents whose time has come go on a
    // break or back to their desks. "Tu" walks only when asked.
    void tick(const World &world);
    // Sends "Tu", "Arquiteto" and "Recursos Humanos" to the chairs of the
    // meeting room, in that order, as far as the chairs go.
    void meeting(const World &world);

    // How long beats may pause: 0 when a beat now may change a
    // resident (a walker steps, an agent with an active run is not yet
    // settled at its desk, an idle decision is due); otherwise the seconds
    // until the earliest idle decision falls due; none when no beat would
    // ever change anything by itself. Beats in between change nothing, so
    // a host can sleep through them until the world or a walk changes.
    std::optional<double> quietFor(const World &world) const;

Q_SIGNALS:
    void residentsChanged();
    void noticeChanged();

private:
    struct Floor;
    // Each returns whether the resident changed; none emits.
    bool walk(qsizetype index, GridCell to, const QString &status, const Floor &floor);
    void setNotice(const QString &text);

    const Clock &m_clock;
    Pick m_pick;
    QList<Resident> m_residents;
    QString m_notice = OfficeNotice::first();
};
