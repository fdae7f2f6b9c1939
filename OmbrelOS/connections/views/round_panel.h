#pragma once
// The softly lit rounded panel the connection screens draw their cards on:
// white at a low opacity over the window, clipped to rounded corners.
#include <QFrame>

class RoundPanel : public QFrame {
public:
    RoundPanel(QWidget *parent, int radius, double lightness) : QFrame(parent), m_radius(radius), m_lightness(lightness) {}

protected:
    void paintEvent(QPaintEvent *) override;

private:
    int m_radius;
    double m_lightness;
};
