#include "finance/views/finance_chart.h"
#include "finance/finance.h"

#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QImage>
#include <QLegend>
#include <QValueAxis>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The chart of the screen that went last, for the next to take.
QPointer<FinanceChart> &spare()
{
    static QPointer<FinanceChart> kept;
    return kept;
}

int chartHeight() { return Kit::textScaled(190); }

} // namespace

FinanceChart::FinanceChart(const QList<FinanceEntry> &entries, int year, QWidget *parent)
    : QWidget(parent), m_look(look())
{
    setObjectName(QStringLiteral("financeChart"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    m_chart = new QChart;
    m_chart->setBackgroundVisible(false);
    m_chart->setPlotAreaBackgroundVisible(false);
    m_chart->setMargins(QMargins(0, 0, 0, 0));
    // The focus ring is drawn just inside the view: the axes' labels keep
    // clear of it.
    const qreal ring = Kit::focusRingWidth + 2;
    m_chart->layout()->setContentsMargins(ring, ring, ring, ring);
    m_chart->setAnimationOptions(QChart::NoAnimation);

    auto *series = new QBarSeries;
    m_income = new QBarSet(FinanceKinds::label(FinanceKind::income));
    m_expense = new QBarSet(FinanceKinds::label(FinanceKind::expense));
    m_income->setColor(Kit::color(Kit::Color::green));
    m_expense->setColor(Kit::color(Kit::Color::orange));
    m_income->setBorderColor(Qt::transparent);
    m_expense->setBorderColor(Qt::transparent);
    series->append(m_income);
    series->append(m_expense);
    m_chart->addSeries(series);

    // One category per month: the bars of a month stand together and the
    // first and last months keep half a slot of room at the edges.
    auto *months = new QBarCategoryAxis;
    QStringList labels;
    for (int m = 1; m <= 12; ++m)
        labels << FinanceChartData::monthLabel(m);
    months->append(labels);
    months->setGridLineVisible(false);
    months->setLineVisible(false);
    m_amounts = new QValueAxis;
    m_ticks = m_amounts->tickCount();
    m_amounts->setLabelFormat(QStringLiteral("%.0f"));
    m_amounts->setGridLineColor(Kit::color(Kit::Color::separator));
    const QColor text = Kit::color(Kit::Color::secondary);
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(months), static_cast<QAbstractAxis *>(m_amounts)}) {
        axis->setLabelsColor(text);
        axis->setLabelsFont(Kit::font(Kit::TextStyle::caption));
        axis->setLinePenColor(Kit::color(Kit::Color::separator));
    }
    m_chart->addAxis(months, Qt::AlignBottom);
    m_chart->addAxis(m_amounts, Qt::AlignLeft);
    series->attachAxis(months);
    series->attachAxis(m_amounts);
    m_chart->legend()->setLabelColor(Kit::color(Kit::Color::text));
    m_chart->legend()->setFont(Kit::font(Kit::TextStyle::caption));
    m_chart->legend()->setAlignment(Qt::AlignRight);

    m_view = new QChartView(m_chart);
    m_view->setObjectName(QStringLiteral("financeChartView"));
    // With a slot on changed(), the scene hands what changed to the view,
    // which draws it with the rest of the window on its next paint; without
    // one, the scene has the whole window painted at once, ahead of the
    // widgets just shown, which then have it painted again.
    connect(m_view->scene(), &QGraphicsScene::changed, m_view, [] {});
    // The chart draws the same in an active window and in one that is not
    // (its colours are its own): the view showing, or the window turning
    // active, needs no new drawing of it.
    m_chart->installEventFilter(this);
    Kit::nameRegion(m_view, QString(), Kit::Region::chart); // named with its year below
    m_view->setRenderHint(QPainter::Antialiasing);
    // The page shows through: neither the view nor its viewport paints a
    // background of its own.
    m_view->setAutoFillBackground(false);
    m_view->viewport()->setAutoFillBackground(false);
    m_view->setFrameShape(QFrame::NoFrame);
    // A stop of the keyboard, so that a reader reaches the chart: it shows
    // where the focus is like every other control.
    Kit::ringWhileFocused(m_view, 6);
    layout->addWidget(m_view);
    setFixedHeight(chartHeight());

    setData(entries, year);
}

bool FinanceChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_chart && (event->type() == QEvent::WindowActivate || event->type() == QEvent::WindowDeactivate))
        return true;
    return QWidget::eventFilter(watched, event);
}

QStringList FinanceChart::look()
{
    QStringList out{QString::number(chartHeight()), Kit::font(Kit::TextStyle::caption).toString()};
    for (Kit::Color c : {Kit::Color::green, Kit::Color::orange, Kit::Color::secondary, Kit::Color::separator,
                         Kit::Color::text})
        out << Kit::color(c).name(QColor::HexArgb);
    return out;
}

FinanceChart *FinanceChart::take(int year, QWidget *parent)
{
    FinanceChart *chart = spare();
    spare() = nullptr;
    if (chart && chart->m_look == look()) {
        chart->setParent(parent);
        return chart;
    }
    delete chart;
    return new FinanceChart({}, year, parent);
}

void FinanceChart::keep(FinanceChart *chart)
{
    if (!chart || chart == spare())
        return;
    delete spare();
    chart->setParent(nullptr);
    spare() = chart;
    // Widgets go while the application still stands.
    static const bool once = [] {
        qAddPostRoutine([] { delete spare(); });
        return true;
    }();
    Q_UNUSED(once);
}

void FinanceChart::prepare(const QList<FinanceEntry> &entries, int year, int width)
{
    if (spare() && spare()->m_look == look())
        return;
    auto *chart = new FinanceChart(entries, year);
    // Laid out again at another width, it keeps the texts it made here.
    chart->resize(width > 0 ? width : 600, chart->height());
    QImage image(chart->size() * chart->devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(chart->devicePixelRatio());
    image.fill(Qt::transparent);
    chart->render(&image);
    keep(chart);
}

void FinanceChart::setData(const QList<FinanceEntry> &entries, int year)
{
    setPoints(FinanceChartData::points(entries, year), year);
}

void FinanceChart::setPoints(QList<FinanceChartPoint> points, int year)
{
    if (m_drawn && year == m_year && points == m_points)
        return;
    m_drawn = true;
    m_year = year;
    m_points = std::move(points);
    m_view->setAccessibleName(QStringLiteral("Movimentos liquidados por mês · ") + QString::number(year));
    // What the bars show, for a reader who cannot see them.
    m_view->setAccessibleDescription(FinanceChartData::figures(m_points));
    QList<qreal> income, expense;
    qreal top = 0;
    for (const FinanceChartPoint &p : std::as_const(m_points)) {
        // Euros for the bars' height only; the amounts themselves stay cents.
        const qreal euros = qreal(p.cents) / 100.0;
        (p.kind == FinanceKind::income ? income : expense).append(euros);
        top = qMax(top, euros);
    }
    m_income->remove(0, m_income->count());
    m_expense->remove(0, m_expense->count());
    m_income->append(income);
    m_expense->append(expense);
    // applyNiceNumbers() chooses the ticks too: it starts from as many as a
    // new axis has, so that the same figures are drawn the same whatever
    // the chart showed before.
    m_amounts->setTickCount(m_ticks);
    // At least five euros high: the axis shows whole euros, and a smaller
    // range would label several ticks with the same number.
    m_amounts->setRange(0, qMax<qreal>(top * 1.1, 5));
    m_amounts->applyNiceNumbers();
}
