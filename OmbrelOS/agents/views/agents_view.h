#pragma once
// The AI work area of the active space: the way to the AI settings, the
// cancel button while a run is in flight anywhere, the daily limit of
// started requests, one card per active agent with its pending tasks, and
// the space's runs, newest first, where a proposal in review is approved or
// sent back. A task's proposal is prepared through the context review
// sheet, the only place a run starts.
#include "ui/coalesced.h"
#include "agents/views/context_review_sheet.h"
#include "records/task.h"
#include "world/workspace.h"

#include <QPointer>
#include <QSet>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class AgentRunner;
class Clock;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;
class Store;
struct AgentRun;
struct Bot;
struct Services;

class AgentsView final : public QWidget {
    Q_OBJECT
public:
    AgentsView(Store &store, AgentRunner &runner, const Clock &clock, std::function<void()> openChat,
               QWidget *parent = nullptr);

    // The review sheet open over the view, or null.
    ContextReviewSheet *sheet() const { return m_sheet; }

private:
    void refresh();
    void refreshSoon();
    void keepKeyboardOnCancel();
    QWidget *agentCard(const Bot &agent, const QList<WorkTask> &tasks, QWidget *parent);
    QWidget *runCard(const AgentRun &run, const QList<WorkTask> &tasks, QWidget *parent);
    static QString taskTitle(const AgentRun &run, const QList<WorkTask> &tasks);
    QHBoxLayout *runHeader(const AgentRun &run, const QList<WorkTask> &tasks, QWidget *frame);
    QLabel *runStarted(const AgentRun &run, QWidget *frame);
    void runResult(const AgentRun &run, QVBoxLayout *col, QWidget *frame);
    QHBoxLayout *reviewRow(const AgentRun &run, const QString &title, QWidget *frame);
    void prepare(const WorkTask &task);
    void review(const QUuid &runID, bool approve);
    void saveBriefing();
    QWidget *clientQuestion(const WorkspaceData &data);
    void answer(const WorkClient &client, qint64 perWeek);
    void decline(const QUuid &clientID);
    void setLimitText(int value);

    Store &m_store;
    AgentRunner &m_runner;
    const Clock &m_clock;
    std::function<void()> m_openChat;
    std::optional<WorkTask> m_selected;
    bool m_showContext = false;
    QSet<QUuid> m_openResults; // runs whose "Ver resultado" the user opened
    Kit::Coalesced m_soon{this, [this] { refresh(); }};
    QPointer<ContextReviewSheet> m_sheet;

    QPushButton *m_cancel = nullptr;
    QLabel *m_limitLabel = nullptr;
    QSpinBox *m_limit = nullptr;
    QPushButton *m_briefing = nullptr;
    QVBoxLayout *m_holder = nullptr;
    QPointer<QWidget> m_body; // the agents' cards, the client question and the runs
};

namespace AgentsViews {
// The command centre's "Agentes" section; `openChat` opens the place where
// the AI key and model are set.
QWidget *section(const Services &services, std::function<void()> openChat, QWidget *parent);
} // namespace AgentsViews
