#pragma once
// One piece of furniture drawn in isometric projection, in a frame 2.4
// cell steps wide and 3.2 high with the piece's cell middle 0.65 steps
// above the bottom. Plants sway on the animation clock; every other kind
// is drawn once per change.
#include "office/studio.h"

#include <QPointer>
#include <QWidget>

#include "shared/views/animation_clock.h"

class FurnitureSprite : public QWidget {
    Q_OBJECT
public:
    explicit FurnitureSprite(const RoomObject &object, double unit = 29, QWidget *parent = nullptr);

    void setObject(const RoomObject &object);
    void setUnit(double unit);
    void setClock(AnimationClock *clock);
    AnimationClock *clock() const { return m_clock; }
    const RoomObject &object() const { return m_object; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void follow();

    RoomObject m_object;
    double m_unit = 29;
    QPointer<AnimationClock> m_clock;
};
