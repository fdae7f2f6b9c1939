#pragma once
// The last look before an agent's AI run: what leaves the computer, the
// exact context document on request, and the one button that starts a run.
// It works on the copy of the task taken when the proposal was prepared, so
// what the user read is what the runner checks and sends.
#include "records/task.h"

#include <QDialog>
#include <QUuid>

class AgentRunner;
class Store;

class ContextReviewSheet final : public QDialog {
    Q_OBJECT
public:
    // `showContext` belongs to the caller and outlives the sheet, so the
    // group opens the way the user left it last time.
    ContextReviewSheet(const WorkTask &task, Store &store, AgentRunner &runner, bool &showContext,
                       QWidget *parent);

private:
    void send();

    WorkTask m_task;
    Store &m_store;
    AgentRunner &m_runner;
    bool m_sending = false;
};
