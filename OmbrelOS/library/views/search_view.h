#pragma once
// The search panel of a space: one field, and below it the tasks,
// projects, notes, clients and knowledge pages whose text holds the query,
// grouped by space, recomputed on every keystroke and every change of the
// world. Tasks, projects and notes open in the record editor (a record of
// another space first makes that space the active one); clients and pages
// are selectable text. The panel writes nothing.
#include <QUuid>
#include "ui/coalesced.h"

#include <QWidget>

class QLineEdit;
class QVBoxLayout;
class Store;
class WorkspaceRecord;

class SearchView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchView(Store &store, QWidget *parent = nullptr);

    // Opens a record found in the space `spaceID`.
    void open(const QUuid &spaceID, const WorkspaceRecord &record);

private:
    void rebuild();
    void scheduleRebuild();

    Store &m_store;
    QString m_query;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    QLineEdit *m_field = nullptr;
    QVBoxLayout *m_results = nullptr;
    QWidget *m_column = nullptr; // the rows shown
};
