#pragma once
// The living office: the isometric room of the active space with its
// residents walking over it. Back to front: the room (drawn without its own
// characters), the labels of the rooms, one figure per resident (nearer
// over farther), the wall pieces again so walls hide who stands behind
// them, and the switch "Paredes baixas" in the top right corner.
//
// The scene keeps no simulation of its own: residents, routes and the
// notice live in the OfficeLife it is given, which outlives it. While shown
// it advances that simulation one beat every 0.32 s, and sleeps through the
// beats that would change nothing; a click on the floor walks "Tu" to the
// cell, a click on a figure hands its name to `interact`.
//
// Left alone the scene costs little: the room, the labels and the walls
// are kept as pictures, a tick of the animation clock repaints only the
// figures (and plants) that move, and the clock stops while the scene is
// hidden.
#include "office/living_scene.h"
#include "office/office_life.h"
#include "world/world.h"

#include <QAbstractButton>
#include <QHash>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class AnimationClock;
namespace Kit {
class Switch;
}
class RoomView;

// One resident drawn as its figure over its name tag; a click anywhere on
// it is a click on the character.
class ResidentFigure : public QAbstractButton {
    Q_OBJECT
public:
    ResidentFigure(const QString &name, AnimationClock *clock, QWidget *parent);

    const QString &name() const { return m_name; }
    const QString &status() const { return m_status; }
    bool seated() const { return m_seated; }
    bool facingAway() const { return m_facingAway; }
    const Appearance &look() const { return m_look; }
    // The plan position it is drawn at (between cells while it steps).
    QPointF at() const { return m_at; }
    // The cell it stands on or is stepping to.
    GridCell cell() const { return m_cell; }
    // Where its name tag lies, in its own coordinates.
    QRectF tagRect() const { return m_tag; }
    // Where the tag lies unlifted, in the scene's coordinates.
    QRectF naturalTag() const { return m_naturalTag; }
    // Raises the tag by `lift` points above its place under the figure, past
    // a tag it would cover.
    void setTagLift(double lift);

    // Takes the resident as it is now; a change of cell is walked over one
    // step's time when `animate`.
    void display(const Resident &resident, const Appearance &look, bool facingAway, bool animate);
    // Lays the figure out for the scene's projection at its position.
    void place(const RoomProjection &projection);

Q_SIGNALS:
    // One more step of a walk has been laid out.
    void stepped();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    // The pose as drawn, in eighths of a point at the figure's scale: a tick
    // of the clock that leaves it as it is repaints nothing.
    struct Drawn {
        qint64 bob = 0, stride = 0, arm = 0;
        bool operator==(const Drawn &) const = default;
        friend size_t qHash(const Drawn &d, size_t seed = 0) { return qHashMulti(seed, d.bob, d.stride, d.arm); }
    };
    Drawn drawnAt(double time) const;
    void follow();
    void forget();

    QString m_name;
    QString m_status;
    Appearance m_look;
    bool m_seated = false;
    bool m_facingAway = false;
    GridCell m_cell{0, 0};
    QPointF m_at;
    QPointer<AnimationClock> m_clock;
    QVariantAnimation m_step;
    RoomProjection m_projection;
    // In the figure's own coordinates: the drawn figure and the name tag.
    QRectF m_body;
    double m_bodyScale = 1;
    QRectF m_tag;
    QRectF m_naturalTag;
    double m_tagLift = 0;
    // Figure and tag in the poses drawn since the figure last changed place,
    // look or status (a seated figure types through the same few poses
    // over and over), and the pose last painted.
    QHash<Drawn, QImage> m_pictures;
    std::optional<Drawn> m_shown;
};

class LivingOffice : public QWidget {
    Q_OBJECT
public:
    // `life` outlives the scene.
    LivingOffice(OfficeLife &life, std::function<void(const QString &)> interact, QWidget *parent = nullptr);
    ~LivingOffice() override;

    // The world as the main window last published it; only read.
    void setWorld(const World &world);
    const World &world() const { return m_world; }

    bool lowWalls() const { return m_lowWalls; }
    void setLowWalls(bool low);

    RoomProjection projection() const;
    RoomView *room() const { return m_room; }
    Kit::Switch *lowWallsSwitch() const { return m_switch; }
    // The figures in the order of the simulation's residents.
    const QList<ResidentFigure *> &figures() const { return m_figures; }
    ResidentFigure *figure(const QString &name) const;
    // Whether beats are scheduled: only while the scene is shown and a beat
    // can ever change something.
    bool beating() const { return m_timer.isActive(); }
    // Milliseconds to the next beat while scheduled: the beat's 320 while a
    // beat would change something, else the time until the earliest idle
    // decision falls due.
    std::optional<int> nextBeatMs() const;
    // One beat, as the timer gives it.
    void beat();
    // A click on the floor at this point of the scene.
    void floorClick(QPointF point);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    class Overlay;
    void schedule();
    void syncFigures(bool animate);
    void restack();
    void separateTags();
    void layoutLayers();

    OfficeLife &m_life;
    std::function<void(const QString &)> m_interact;
    World m_world;
    Studio m_plan;
    bool m_lowWalls = true;
    bool m_pressed = false;

    AnimationClock *m_clock;
    RoomView *m_room;
    Overlay *m_labels; // the rooms' names, under the figures
    Overlay *m_walls;  // the wall pieces again, over the figures
    Kit::Switch *m_switch;
    QList<ResidentFigure *> m_figures;
    QTimer m_timer;
};
