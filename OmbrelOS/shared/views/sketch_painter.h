#pragma once
// Replays the office's geometry with a painter.
#include "office/sketch.h"

#include <QColor>

class QPainter;

QColor inkColor(const Ink &ink);
// Paints every shape in order, antialiased; the painter's state is kept.
void paintSketch(QPainter &painter, const Sketch &sketch);
