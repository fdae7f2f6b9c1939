#pragma once
// The user tables of the active space: listed in stored order, created and
// opened in the table editor, archived and restored. No table is ever
// removed from the world here. Only the rows in view are made.
#include "tables/table.h"
#include "ui/coalesced.h"

#include <QWidget>

namespace Kit {
class LazyRows;
class Switch;
}
class QLabel;
class Store;

class TablesView final : public QWidget {
    Q_OBJECT
public:
    explicit TablesView(Store &store, QWidget *parent = nullptr);
    // The archive switch: archived ones are listed instead.
    bool archived() const { return m_archive; }

private:
    void rebuild();
    void scheduleRebuild();
    struct Row;
    QWidget *row(const Row &table, QWidget *parent);
    void openEditor(const WorkTable &table);
    void confirmRemoval(const WorkTable &table);

    Store &m_store;
    bool m_archive = false;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    Kit::Switch *m_archiveToggle = nullptr;
    QList<WorkTable> m_tables; // listed, in order
    Kit::LazyRows *m_list = nullptr;
    QLabel *m_hint = nullptr;
};
