#pragma once
// A given list of tasks as a table of six columns: task, project,
// responsible, status, priority and deadline, one row per task in the given
// order. The three columns of names give way on a narrow grid, down to their
// headers; then the states wrap between their words and the deadlines
// take their numeric form, before the grid scrolls sideways. It only reads; pressing a task's title (or Return or
// Space on its row) hands the task to the caller's edit action.
//
// One model over the list and one table view: nothing is made per row, so
// showing the grid, scrolling it and taking a new list after a commit cost
// what is on screen. Rows are as tall as their longest text, wrapped word
// by word at its column's width; the words' widths are kept, so laying out
// thousands of rows again costs little more than looking their words up.
// Assistive tools read every cell through the table.
#include "records/task.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QTableView>
#include <QWidget>
#include <functional>

class Store;
class TaskGridTable;
struct World;

class TaskGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { title, project, owner, status, priority, due };
    static constexpr int columnTotal = 6;
    // Qt::UserRole: the task's priority as a WorkPriority number.
    static constexpr int priorityRole = Qt::UserRole;

    using QAbstractTableModel::QAbstractTableModel;

    // The rows, with their projects and owners as the world has them now.
    // The same tasks in the same order keep their rows (only changed cells
    // are reported); any other list resets the model.
    void setTasks(const World &world, const QList<WorkTask> &tasks);
    const QList<WorkTask> &tasks() const { return m_tasks; }
    // The row of the task, or -1.
    int rowOf(const QUuid &taskID) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // The text of a cell as shown (the priority's label for the badge).
    QString text(int row, int column) const;
    // Where a column's texts lie: the names and the state from the leading
    // edge, the priority and the deadline centred.
    static Qt::Alignment alignment(int column);
    // Deadlines as a date field shows them ("05/12/2026") rather than
    // abbreviated: for a grid without the room for the longer form.
    void setNumericDates(bool numeric);
    bool numericDates() const { return m_numericDates; }

private:
    struct Row {
        QString project, owner, due;
    };
    QList<WorkTask> m_tasks;
    QList<Row> m_rows;
    QHash<QUuid, int> m_index;
    bool m_numericDates = false;
};

class TaskGridView : public QWidget {
    Q_OBJECT
public:
    TaskGridView(Store &store, const QList<WorkTask> &tasks, std::function<void(const WorkTask &)> edit,
                 QWidget *parent = nullptr);
    ~TaskGridView() override;

    // Shows this list now, keeping the current task and the scroll position.
    void setTasks(const QList<WorkTask> &tasks);

    // The columns' headers and widths where the grid has the room, left to
    // right.
    static QList<std::pair<QString, int>> columns();
    // The width of a column's content as the grid shows it now.
    int columnWidth(int column) const { return m_widths.at(column); }

    QTableView *table() const;
    TaskGridModel *model() const { return m_model; }
    // The lines a cell's text takes in its column (for the wrapping columns).
    QStringList lines(int row, int column) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    class Wrap;
    class Delegate;
    class Header;
    void sizeRows();
    void fitHeight();
    void fitColumns();
    // The most a column of short texts needs: its header and its widest
    // text; where the grid lacks the room (tight), the states wrap between
    // their words and the deadlines take their numeric form.
    int widestContent(int column, bool tight = false) const;

    Store &m_store;
    std::function<void(const WorkTask &)> m_edit;
    TaskGridModel *m_model;
    TaskGridTable *m_table;
    std::unique_ptr<Wrap> m_wrap;
    QList<int> m_widths; // of the columns' content, left to right
    QWidget *m_scroller = nullptr; // the viewport of the scrolling section around the grid
};

// The table of the grid: Return, Enter and Space open the current row's
// task, a click on a title opens its task; Tab leaves the table.
class TaskGridTable : public QTableView {
    Q_OBJECT
public:
    explicit TaskGridTable(QWidget *parent = nullptr);
    std::function<void(int row)> onOpen;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
};
