#pragma once
// The command centre's "Aprovações": the active space's tasks waiting for
// approval, each with its card, its detail and the decision (approve the
// completion, or ask for changes), and the space's last decisions. A task
// whose agent run waits for review leads to the agents' screen instead.
// The waiting tasks are rows made as they come into view; after a commit
// only the rows whose task changed are made again, and the section opened
// again over an unchanged world takes back the rows worked out before.
#include "ui/coalesced.h"
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class Clock;
class DashboardView;
class QHBoxLayout;
class QVBoxLayout;
class Store;
struct WorkTask;
namespace Kit {
class LazyRows;
}

class ApprovalsArea : public QWidget {
    Q_OBJECT
public:
    ApprovalsArea(Store &store, const Clock &clock, QWidget *parent = nullptr);
    void rebuild();

private:
    struct Shown;
    struct Row;
    // The rows of the last rebuild of any area, kept after it is gone.
    static std::shared_ptr<Shown> &kept();
    void rebuildSoon();
    // The blocks of the area, top to bottom.
    QWidget *approval(const Row &r, QWidget *parent);
    QHBoxLayout *decision(const Row &r, QWidget *row);
    void showDecisionLog(const QList<QString> &decisions);

    Store &m_store;
    const Clock &m_clock;
    QPointer<DashboardView> m_frame;
    QVBoxLayout *m_column;
    QPointer<QWidget> m_empty;
    std::shared_ptr<Shown> m_shown; // of the last rebuild
    Kit::LazyRows *m_rows = nullptr;
    QPointer<QWidget> m_log;
    QList<QString> m_logged;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
};
