#pragma once
// Today's briefing, the command centre's section "Hoje": the greeting and
// the day's counts across the spaces that feed the briefing, the proposed
// priorities, the operational summary, each agent's load, the spaces and
// the settings of which cards show. Everything shown comes from the
// dashboard model; the only changes are the settings and a switch of space.
#include "ui/coalesced.h"
#include "ui/services.h"

#include <QPointer>
#include <QWidget>

class DashboardView;
class QVBoxLayout;

class BriefingView : public QWidget {
    Q_OBJECT
public:
    // Inside a command centre (found among `parent`'s ancestors); outside
    // one, the filter is empty, taps that need the frame do nothing and the
    // finance summary (a panel of the shell's table) is not shown.
    BriefingView(const Services &services, QWidget *parent = nullptr);

private:
    void rebuildSoon();
    void rebuild();
    QString filter() const;
    // The figures the cards show for the world published, the filter and
    // the day, worked out once for them and kept for the next opening of
    // the section over the same (each walks every task of the spaces).
    struct Figures;
    const Figures &figures() const;

    QWidget *settings(QWidget *parent);
    QWidget *filterControl(QWidget *parent);
    QWidget *headerCard(QWidget *parent, const QString &sentence);
    QWidget *metrics(QWidget *parent, int today, int late, int review);
    QWidget *prioritiesCard(QWidget *parent);
    QWidget *operationalSummary(QWidget *parent);
    QWidget *capacityCard(QWidget *parent);
    QWidget *permissionsCard(QWidget *parent);
    QWidget *perSpaceCard(QWidget *parent);

    Services m_services;
    QPointer<DashboardView> m_frame;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    // View state that outlives a rebuild.
    bool m_settingsOpen = false;
    bool m_reportsOpen = false;
};
