#pragma once
// The application-wide controller of the agents' AI runs: at most one run in
// flight in the whole application. One instance, made at start-up after the
// store and handed to the views.
//
// A run: `start` checks on the main thread that the run may begin, records
// it (run "A executar", task "Em curso") in one commit, and sends the request
// through the gateway, which works on the event loop without blocking the
// window. The answer comes back on the main thread, is checked again against
// the records as they are then, and is stored for review in a second commit;
// a failure or a cancellation is stored in a third.
#include "agents/text_ai.h"

#include <QObject>
#include <QPointer>
#include <QUuid>
#include <memory>
#include <optional>

class Preferences;
class Store;
struct Bot;
struct WorkTask;

class AgentRunner final : public QObject {
    Q_OBJECT
public:
    explicit AgentRunner(QObject *parent = nullptr);
    // The daily limit and the model are read from `preferences` when a run
    // starts; without them the limit is the default and no model is set.
    explicit AgentRunner(AIGateway *gateway, Preferences *preferences = nullptr, QObject *parent = nullptr);
    ~AgentRunner() override;

    // The provider the runs go to; without one no key can be read and every
    // start is refused as unconfigured.
    void setGateway(AIGateway *gateway) { m_gateway = gateway; }

    // The run in flight, absent when none is.
    const std::optional<QUuid> &activeID() const { return m_activeID; }

    // `task` is the caller's copy (the one the user reviewed); `space` the
    // space holding it. A refusal becomes the store's error text.
    void start(const WorkTask &task, const QUuid &space, Store &store);
    // Asks the run in flight to stop; its record and task change when the
    // request has ended. Nothing happens when no run is in flight.
    void cancel();

    // What the agent is told besides the context.
    static QString instructions(const Bot &agent);

    // The limit of runs started per day as the settings keep it
    // (Setting::dailyRunLimit).
    int dailyLimit() const;
    void setDailyLimit(int limit);

Q_SIGNALS:
    void activeChanged();

private:
    struct Job;
    void finished(const std::shared_ptr<Job> &job, const AIOutcome &outcome);
    void fail(const Job &job, bool cancelled, const QString &message);

    AIGateway *m_gateway = nullptr;
    Preferences *m_preferences = nullptr;
    std::optional<QUuid> m_activeID;
    std::shared_ptr<Job> m_job;
};
