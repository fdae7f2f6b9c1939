#pragma once
// A reference to one work record of a space, whatever its kind, as the
// screens that open the record editor keep it; and the by-id insert or
// replace that stores an edited record back into its list.
#include "records/task.h"
#include "records/work.h"

#include <QHash>
#include <variant>

class WorkspaceRecord {
public:
    enum class Case { task, project, event, note, inbox }; // index order of the held value
    using Value = std::variant<WorkTask, WorkProject, WorkEvent, WorkNote, WorkInbox>;

    WorkspaceRecord(WorkTask r) : m_value(std::move(r)) {}
    WorkspaceRecord(WorkProject r) : m_value(std::move(r)) {}
    WorkspaceRecord(WorkEvent r) : m_value(std::move(r)) {}
    WorkspaceRecord(WorkNote r) : m_value(std::move(r)) {}
    WorkspaceRecord(WorkInbox r) : m_value(std::move(r)) {}

    QUuid id() const;
    QString kind() const; // "Tarefa", "Projeto", "Compromisso", "Nota", "Pedido manual"
    Case which() const { return Case(m_value.index()); }
    bool isTask() const { return which() == Case::task; }
    bool isProject() const { return which() == Case::project; }
    bool isEvent() const { return which() == Case::event; }
    bool isInbox() const { return which() == Case::inbox; }

    // The held copy, or null when the reference holds another kind.
    const WorkTask *task() const { return std::get_if<WorkTask>(&m_value); }
    const WorkProject *project() const { return std::get_if<WorkProject>(&m_value); }
    const WorkEvent *event() const { return std::get_if<WorkEvent>(&m_value); }
    const WorkNote *note() const { return std::get_if<WorkNote>(&m_value); }
    const WorkInbox *inbox() const { return std::get_if<WorkInbox>(&m_value); }
    WorkTask *task() { return std::get_if<WorkTask>(&m_value); }
    WorkProject *project() { return std::get_if<WorkProject>(&m_value); }
    WorkEvent *event() { return std::get_if<WorkEvent>(&m_value); }
    WorkNote *note() { return std::get_if<WorkNote>(&m_value); }
    WorkInbox *inbox() { return std::get_if<WorkInbox>(&m_value); }

private:
    Value m_value;
};

// The first element of `list` with the id, or null (also for no id).
template <class T>
const T *firstWithId(const QList<T> &list, const std::optional<QUuid> &id)
{
    if (!id)
        return nullptr;
    for (const T &r : list)
        if (r.id == *id)
            return &r;
    return nullptr;
}

// The position of the first element with each id, for lookups by id that
// must stay linear in the size of the list.
template <class T>
QHash<QUuid, qsizetype> firstIndexById(const QList<T> &list)
{
    QHash<QUuid, qsizetype> index;
    index.reserve(list.size());
    for (qsizetype i = list.size() - 1; i >= 0; --i)
        index.insert(list.at(i).id, i);
    return index;
}

// Stores `item` into `list` by id: the first element with the same id is
// replaced in place, whole; without one the item is appended. Nothing else
// is checked and later duplicates are left alone.
template <class T>
void upsert(QList<T> &list, const T &item)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id == item.id) {
            list[i] = item;
            return;
        }
    }
    list.append(item);
}
