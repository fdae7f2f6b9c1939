#pragma once
// The bar chart of one year's settled money: for each month, the money
// received ("Entrada", green) and paid ("Saída", orange) side by side.
// Read-only; setData() redraws it for other entries or another year.
//
// Making the chart (its scene, axes, series and their texts) and laying it
// out the first time costs more than all the rest of the finance screen,
// which is made anew each time its section opens: the chart of the screen
// that went last is kept (keep()) and the next screen takes it (take()),
// already laid out at the width it had, and shows its own data on it.
#include "finance/summary.h"

#include <QStringList>
#include <QWidget>

class QBarSet;
class QChart;
class QChartView;
class QValueAxis;

class FinanceChart : public QWidget {
    Q_OBJECT
public:
    FinanceChart(const QList<FinanceEntry> &entries, int year, QWidget *parent = nullptr);

    // The chart kept by keep(), when it was made in the text size, fonts
    // and colours of now, else a new one; either shows no data of its own
    // until setData().
    static FinanceChart *take(int year, QWidget *parent = nullptr);
    // Keeps `chart` for the next take() as the screen holding it goes,
    // taking it out of that screen (a chart kept before is let go).
    static void keep(FinanceChart *chart);
    // Makes the chart the next take() hands out, showing `entries` of
    // `year`, unless one is kept in the look of now, and lays it out at
    // `width` and draws it once off screen, its texts and its drawing's
    // first costs with it: the first screen to show a chart then opens as
    // quickly as the ones after it. For a moment when the window is idle.
    static void prepare(const QList<FinanceEntry> &entries, int year, int width);

    // Draws the bars and says them anew only when what they show changed.
    void setData(const QList<FinanceEntry> &entries, int year);
    // The same from the year's points, worked out already.
    void setPoints(QList<FinanceChartPoint> points, int year);
    // What the bars show now, in the order of FinanceChartData::points.
    const QList<FinanceChartPoint> &points() const { return m_points; }
    QChart *chart() const { return m_chart; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What the chart's look was made from: a chart kept is taken only in
    // the same.
    static QStringList look();

    QStringList m_look;
    int m_year = 0;
    bool m_drawn = false;
    QList<FinanceChartPoint> m_points;
    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    QBarSet *m_income = nullptr;
    QBarSet *m_expense = nullptr;
    QValueAxis *m_amounts = nullptr;
    int m_ticks = 0; // the amounts' ticks as the axis was made
};
