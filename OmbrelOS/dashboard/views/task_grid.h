#pragma once
// A given list of tasks as a table of six fixed-width columns: task,
// project, responsible, status, priority and deadline, one row per task in
// the given order. It only reads; pressing a task's title hands the task
// to the caller's edit action.
#include "records/task.h"

#include <QWidget>
#include <functional>

class Store;

class TaskGridView : public QWidget {
    Q_OBJECT
public:
    TaskGridView(Store &store, const QList<WorkTask> &tasks, std::function<void(const WorkTask &)> edit,
                 QWidget *parent = nullptr);

    // The columns' headers and widths, left to right.
    static QList<std::pair<QString, int>> columns();
};
