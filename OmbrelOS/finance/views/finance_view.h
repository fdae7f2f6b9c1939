#pragma once
// The finance screen of the active space for one calendar year: the year
// picker, the year's totals as metric cards, the monthly chart and, in the
// full form, the dashboard switch, search, the grid and archive switches
// and the year's entries as cards or as a grid. New and edited entries go
// through the entry editor sheet; archiving, restoring and the dashboard
// switch are committed here.
//
// The compact form (for the briefing of "Hoje") shows only the header
// without "Novo movimento", the cards, the first note and the chart.
//
// The entries are many: as cards or as the grid, only the rows in view are
// made (Kit::LazyRows), and a commit remakes only the rows it changed.
#include "finance/finance.h"
#include "ui/coalesced.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

class FinanceChart;
class FinanceEditor;
class FinanceGridView;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class Store;
struct Services;
namespace Kit {
class LazyRows;
class Ruler;
class Switch;
}

class FinanceView : public QWidget {
    Q_OBJECT
public:
    FinanceView(Store &store, bool compact, QWidget *parent = nullptr);
    // Hands its chart on to the next screen (FinanceChart::keep).
    ~FinanceView() override;

    int year() const { return m_year; }
    // The list's switches: as a grid, and the archived entries instead.
    bool grid() const { return m_grid; }
    bool archived() const { return m_archived; }
    // What the search field filters the entries by.
    const QString &query() const { return m_query; }
    // The sheet open over the screen, or null.
    FinanceEditor *editor() const;

private:
    // The blocks of the screen, top to bottom.
    void buildHeader(QVBoxLayout *stack);
    void buildFigures(QVBoxLayout *stack);
    void buildDashboardSwitch(QVBoxLayout *stack);
    void buildFilters(QVBoxLayout *stack);
    void buildList(QVBoxLayout *stack);
    QWidget *metricCard(const QString &title, const QString &objectName, const QColor &color);
    struct Card;
    Card cardOf(const FinanceEntry &entry) const;
    QWidget *entryCard(const Card &entry, QWidget *parent);
    // The height of an entry's card, from what it shows.
    static int cardHeight(const Card &entry, const Kit::Ruler &ruler);
    void refresh();
    void refreshSoon();
    void rebuildList(const QList<FinanceEntry> &book, QList<qsizetype> listed);
    // The entry listed with `id` (the first, should two share it), or null.
    const FinanceEntry *listedWithId(const QUuid &id) const;
    void toggleArchived(const QUuid &id, bool restoring);
    void openEditor(const FinanceEntry &entry);

    Store &m_store;
    const bool m_compact;
    int m_year;
    bool m_grid = false;
    bool m_archived = false;
    QString m_query;
    QDateTime m_todayStarts; // cards are overdue when due before it
    Kit::Coalesced m_soon{this, [this] { refresh(); }};
    QPointer<FinanceEditor> m_editor;

    QComboBox *m_yearPicker = nullptr;
    FinanceChart *m_chart = nullptr;
    Kit::Switch *m_dashboard = nullptr;
    QLabel *m_empty = nullptr;
    QList<FinanceEntry> m_book;  // the space's entries, as last shown
    QList<qsizetype> m_listed;   // the places in it listed, in order
    QWidget *m_list = nullptr;
    Kit::LazyRows *m_cards = nullptr;
    FinanceGridView *m_gridView = nullptr; // made when the grid is first shown
};

// The screen as the shell builds it, from the services bundle.
namespace FinanceViews {
// The work area of the command centre.
QWidget *full(const Services &services, QWidget *parent);
// The short form the briefing of "Hoje" places while the active space's
// book has `showOnDashboard` set.
QWidget *compact(const Services &services, QWidget *parent);
// Makes ahead what the work area's first opening at `width` would wait
// for: its chart.
void prepare(const Services &services, int width);
} // namespace FinanceViews
