#pragma once
// The search panel of a space: one field, and below it the tasks,
// projects, notes, clients and knowledge pages whose text holds the query,
// grouped by space, recomputed on every keystroke and every change of the
// world. Tasks, projects and notes open in the record editor (a record of
// another space first makes that space the active one); clients and pages
// are selectable text. The panel writes nothing.
//
// A search over many records runs on a worker, from the world as it stood
// when asked, while the window answers; the results of an older query are
// dropped, and those shown stay until the new ones come.
//
// The results are rows made as they come into view. Each is a stop of the
// keyboard right after the field, in the order shown: Return or Space on a
// task, project or note opens it; a client's or a page's text can be
// selected and copied from the keyboard.
#include "library/search.h"
#include "ui/coalesced.h"

#include <QUuid>

#include <QWidget>
#include <memory>

class QLineEdit;
class Store;
class WorkspaceRecord;
namespace Kit {
class LazyRows;
}

class SearchView final : public QWidget {
    Q_OBJECT
public:
    explicit SearchView(Store &store, QWidget *parent = nullptr);

    // Opens a record found in the space `spaceID`.
    void open(const QUuid &spaceID, const WorkspaceRecord &record);
    // Whether a search is under way on a worker.
    bool searching() const { return m_searching; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Row;
    struct Shown;
    QWidget *row(const Row &row, QWidget *parent);
    // The record a row of the last results opens, or null.
    const WorkspaceRecord *found(const QUuid &spaceID, const QUuid &recordID) const;
    void rebuild();
    void scheduleRebuild();
    void showResults(QList<Search::Group> groups);

    Store &m_store;
    QString m_query;
    Kit::Coalesced m_soon{this, [this] { rebuild(); }};
    QLineEdit *m_field = nullptr;
    std::shared_ptr<const Shown> m_shown; // of the last rebuild
    quint64 m_asked = 0;                  // searches asked for, the last one's number
    bool m_searching = false;
    Kit::LazyRows *m_rows = nullptr;
};
