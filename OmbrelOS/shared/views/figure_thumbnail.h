#pragma once
// A character standing still at half size, centred in a small frame: the
// pictures of lists and cards.
#include "office/studio.h"

#include <QWidget>

class FigureThumbnail : public QWidget {
public:
    FigureThumbnail(const Appearance &look, QSize frame, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Appearance m_look;
};
