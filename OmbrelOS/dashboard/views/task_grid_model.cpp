/*
 * Keeps the listed tasks next to their project, owner and deadline texts, and serves them to a
 * table view cell by cell. The task list, the row texts and the id index share one numbering: row
 * i means the same task in all three, so they have to change together. setTasks looks the names up
 * once per list, while deadline texts stay null until text() is asked for them. data() draws its
 * display and accessible texts from text(), so both always agree.
 */
#include "dashboard/views/task_grid.h"

#include "dashboard/work_area.h"
#include "world/world.h"

#include <algorithm>

Qt::Alignment TaskGridModel::alignment(int column)
{
    // Relies on the order of Column: priority (4) and due (5) are centred, while title to status
    // (0 to 3) lie left.
    return column >= priority ? Qt::AlignHCenter : Qt::AlignLeft;
}

// ---- The model -----------------------------------------------------------------

void TaskGridModel::setTasks(const World &world, const QList<WorkTask> &tasks)
{
    const WorkArea::GridCells cells(world);
    QList<Row> rows;
    rows.reserve(tasks.size());
    for (const WorkTask &t : tasks)
        rows.append(Row{cells.project(t), cells.owner(t), QString()});

    // Compared by id and position, so two swapped tasks count as another list. An empty list after
    // an empty one is equal and emits nothing.
    const bool sameRows = tasks.size() == m_tasks.size()
                          && std::equal(tasks.cbegin(), tasks.cend(), m_tasks.cbegin(),
                                        [](const WorkTask &a, const WorkTask &b) { return a.id == b.id; });
    if (!sameRows) {
        beginResetModel();
        m_tasks = tasks;
        m_rows = std::move(rows);
        m_index.clear();
        m_index.reserve(m_tasks.size());
        // Should an id occur twice, the later row wins.
        for (int i = 0; i < m_tasks.size(); ++i)
            m_index.insert(m_tasks.at(i).id, i);
        endResetModel();
        return;
    }
    // The same rows: only those whose cells changed are reported.
    for (int i = 0; i < tasks.size(); ++i) {
        // was refers into m_tasks, so the comparison must be finished before the row is
        // overwritten.
        const WorkTask &was = m_tasks.at(i), &is = tasks.at(i);
        const bool changed = was.title != is.title || was.status != is.status || was.priority != is.priority
                             || was.due != is.due || m_rows.at(i).project != rows.at(i).project
                             || m_rows.at(i).owner != rows.at(i).owner;
        // Stored even if no cell changed, since tasks() hands out whole records, including fields
        // the grid doesn't show.
        m_tasks[i] = is;
        // The new row has a null deadline text, so the date is formatted afresh when next asked
        // for.
        m_rows[i] = rows.at(i);
        if (changed)
            Q_EMIT dataChanged(index(i, 0), index(i, columnTotal - 1));
    }
}

int TaskGridModel::rowOf(const QUuid &taskID) const { return m_index.value(taskID, -1); }

// A valid parent is a cell, and cells of a table have no children.
int TaskGridModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tasks.size()); }

int TaskGridModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : columnTotal; }

QString TaskGridModel::text(int row, int column) const
{
    if (row < 0 || row >= m_tasks.size())
        return QString();
    const WorkTask &t = m_tasks.at(row);
    switch (column) {
    case title: return t.title;
    case project: return m_rows.at(row).project;
    case owner: return m_rows.at(row).owner;
    case status: return WorkStatuses::label(t.status);
    case priority: return WorkPriorities::label(t.priority);
    case due: {
        // Made when first shown: formatting thousands of dates nobody sees
        // would cost more than the rest of a row.
        QString &text = const_cast<Row &>(m_rows.at(row)).due;
        // Null means not made yet; an empty but non-null text counts as made.
        if (text.isNull())
            text = m_numericDates ? WorkArea::dueCellNumeric(t) : WorkArea::dueCell(t);
        return text;
    }
    default: return QString();
    }
}

void TaskGridModel::setNumericDates(bool numeric)
{
    if (numeric == m_numericDates)
        return;
    m_numericDates = numeric;
    // Back to null, so text() makes each deadline again in the new form.
    for (Row &row : m_rows)
        row.due = QString();
    if (!m_tasks.isEmpty())
        Q_EMIT dataChanged(index(0, due), index(int(m_tasks.size()) - 1, due));
}

QVariant TaskGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_tasks.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole: return text(index.row(), index.column());
    case Qt::TextAlignmentRole: return int(alignment(index.column()) | Qt::AlignTop);
    case priorityRole: return int(m_tasks.at(index.row()).priority);
    default: return {};
    }
}

QVariant TaskGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columnTotal)
        return {};
    if (role == Qt::DisplayRole)
        return TaskGridView::columns().at(section).first;
    if (role == Qt::TextAlignmentRole)
        return int(alignment(section) | Qt::AlignVCenter);
    return {};
}
