#pragma once
// The living office: the isometric room of the active space with its
// residents walking over it. Back to front: the room (drawn without its own
// characters), the labels of the rooms, one figure per resident (nearer
// over farther), the wall pieces again so walls hide who stands behind
// them, and the switch "Paredes baixas" in the top right corner.
//
// The scene keeps no simulation of its own: residents, routes and the
// notice live in the OfficeLife it is given, which outlives it. While shown
// it advances that simulation one beat every 0.32 s; a click on the floor
// walks "Tu" to the cell, a click on a figure hands its name to `interact`.
#include "office/living_scene.h"
#include "office/office_life.h"
#include "world/world.h"

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>
#include <functional>

class AnimationClock;
class QCheckBox;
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

    // Takes the resident as it is now; a change of cell is walked over one
    // step's time when `animate`.
    void display(const Resident &resident, const Appearance &look, bool facingAway, bool animate);
    // Lays the figure out for the scene's projection at its position.
    void place(const RoomProjection &projection);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void follow();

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
    QCheckBox *lowWallsSwitch() const { return m_switch; }
    // The figures in the order of the simulation's residents.
    const QList<ResidentFigure *> &figures() const { return m_figures; }
    ResidentFigure *figure(const QString &name) const;
    // Whether the beat timer runs (only while the scene is shown).
    bool beating() const { return m_timer.isActive(); }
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
    class Labels;
    class Walls;
    void syncFigures(bool animate);
    void restack();
    void layoutLayers();

    OfficeLife &m_life;
    std::function<void(const QString &)> m_interact;
    World m_world;
    Studio m_plan;
    bool m_lowWalls = true;
    bool m_pressed = false;

    AnimationClock *m_clock;
    RoomView *m_room;
    Labels *m_labels;
    Walls *m_walls;
    QCheckBox *m_switch;
    QList<ResidentFigure *> m_figures;
    QTimer m_timer;
};
