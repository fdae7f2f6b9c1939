#pragma once
// The bar chart of one year's settled money: for each month, the money
// received ("Entrada", green) and paid ("Saída", orange) side by side.
// Read-only; setData() redraws it for other entries or another year.
#include "finance/summary.h"

#include <QWidget>

class QBarSet;
class QChart;
class QChartView;
class QValueAxis;

class FinanceChart : public QWidget {
    Q_OBJECT
public:
    FinanceChart(const QList<FinanceEntry> &entries, int year, QWidget *parent = nullptr);

    void setData(const QList<FinanceEntry> &entries, int year);
    // What the bars show now, in the order of FinanceChartData::points.
    const QList<FinanceChartPoint> &points() const { return m_points; }
    QChart *chart() const { return m_chart; }

private:
    QList<FinanceChartPoint> m_points;
    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    QBarSet *m_income = nullptr;
    QBarSet *m_expense = nullptr;
    QValueAxis *m_amounts = nullptr;
};
