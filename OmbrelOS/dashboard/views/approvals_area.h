#pragma once
// The command centre's "Aprovações": the active space's tasks waiting for
// approval, each with its card, its detail and the decision (approve the
// completion, or ask for changes), and the space's last decisions. A task
// whose agent run waits for review leads to the agents' screen instead.
#include "ui/coalesced.h"
#include <QPointer>
#include <QWidget>

class Clock;
class DashboardView;
class QHBoxLayout;
class QUuid;
class QVBoxLayout;
class Store;
struct WorkTask;

class ApprovalsArea : public QWidget {
    Q_OBJECT
public:
    ApprovalsArea(Store &store, const Clock &clock, QWidget *parent = nullptr);
    void rebuild();

private:
    void rebuildSoon();
    // The blocks of the area, top to bottom.
    QWidget *approval(const WorkTask &task, bool awaitsAgent);
    QHBoxLayout *decision(const WorkTask &task, bool awaitsAgent, QWidget *row);
    void addDecisionLog(QVBoxLayout *stack, const QList<QString> &decisions);

    Store &m_store;
    const Clock &m_clock;
    QPointer<DashboardView> m_frame;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_body;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
};
