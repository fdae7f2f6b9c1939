#pragma once
// The command centre's "Tarefas": the active space's tasks narrowed by the
// responsible person, the archive switch and the header's search, as a
// board by status, a list of cards or a grid. It only reads the world;
// tasks change on their cards, in the record editor and through the
// header's new-record button.
#include "ui/coalesced.h"
#include <QPointer>
#include <QWidget>

class Clock;
class DashboardView;
class QComboBox;
class QHBoxLayout;
class QVBoxLayout;
class Store;
class TaskCards;
class TaskGridView;
struct WorkTask;
namespace Kit {
class Segmented;
class Switch;
class ToggleButton;
} // namespace Kit

class TaskArea : public QWidget {
    Q_OBJECT
public:
    // Inside a command centre (found among `parent`'s ancestors) the
    // switches are the frame's and a task opens in its record editor.
    TaskArea(Store &store, const Clock &clock, QWidget *parent = nullptr);

    // Rebuilds from the store's world now (normally once per turn of the
    // event loop after a change).
    void rebuild();
    TaskCards *cards() const { return m_cards; }

private:
    QWidget *buildControls();
    QComboBox *buildAssigneePicker();
    Kit::Segmented *buildViewPicker();
    void rebuildSoon();
    void open(const WorkTask &task);
    QString assigneeFilter() const;
    bool board() const;
    bool archived() const;
    bool grid() const;
    QString query() const;

    Store &m_store;
    const Clock &m_clock;
    QPointer<DashboardView> m_frame;
    QVBoxLayout *m_column;
    QComboBox *m_assignee;
    Kit::Segmented *m_view;
    Kit::ToggleButton *m_grid;
    Kit::Switch *m_archive;
    QWidget *m_empty;
    TaskCards *m_cards;
    QPointer<TaskGridView> m_gridView;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    // The switches outside a command centre.
    QString m_ownFilter;
    bool m_ownBoard = true, m_ownArchived = false, m_ownGrid = false;
};
