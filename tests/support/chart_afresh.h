#pragma once
// What a finance chart must look like: a chart made afresh for the same
// figures, at its size, drawn with nothing holding the keyboard.
#include "drive.h"

#include "finance/views/finance_chart.h"

#include <QApplication>
#include <QImage>
#include <QVBoxLayout>
#include <QWidget>

inline QImage chartDrawnAfresh(const FinanceChart &chart, QList<FinanceChartPoint> points, int year)
{
    QWidget box;
    auto *column = new QVBoxLayout(&box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *fresh = new FinanceChart({}, year, &box);
    fresh->setPoints(std::move(points), year);
    column->addWidget(fresh);
    box.resize(chart.width(), box.sizeHint().height());
    box.show();
    drive::settle();
    if (QWidget *focus = QApplication::focusWidget())
        focus->clearFocus();
    drive::settle();
    return fresh->grab().toImage();
}
