#pragma once
// One character of the office as a small flat figure in a box of 44 x 80
// points. With an activity it walks, types or breathes on the animation
// clock; without one it is still and never redrawn by the clock.
#include "office/studio.h"

#include <QPointer>
#include <QWidget>

#include "shared/views/animation_clock.h"

class AvatarView : public QWidget {
    Q_OBJECT
public:
    explicit AvatarView(const Appearance &appearance, const QString &activity = QString(), bool facingAway = false,
                        QWidget *parent = nullptr);

    void setAppearance(const Appearance &appearance);
    void setActivity(const QString &activity);
    void setFacingAway(bool facingAway);
    // The clock it moves by; without one it keeps a clock of its own.
    void setClock(AnimationClock *clock);
    AnimationClock *clock() const { return m_clock; }

    const Appearance &appearance() const { return m_appearance; }
    const QString &activity() const { return m_activity; }
    bool facingAway() const { return m_facingAway; }

    QSize sizeHint() const override { return QSize(44, 80); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    void follow();

    Appearance m_appearance;
    QString m_activity;
    bool m_facingAway = false;
    QPointer<AnimationClock> m_clock;
};
