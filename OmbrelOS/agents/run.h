#pragma once
#include "core/json_fwd.h"

// The state of one AI run. Runs move only forward: running -> review ->
// done or cancelled, or running -> failed or cancelled.
enum class RunState { running, review, done, failed, cancelled };

namespace RunStates {
QString label(RunState s);                         // stored text
std::optional<RunState> from(const QString &label); // case and accents count
QList<RunState> all();
} // namespace RunStates

// The record of one AI run: one agent preparing one text proposal for one
// task of a space. It is the run's only memory, kept for the life of the
// space whatever its state.
struct AgentRun {
    QUuid id;
    QUuid taskID;
    QUuid agentID;
    std::optional<QUuid> clientID;
    RunState state = RunState::running;
    Instant started;
    std::optional<Instant> finished;
    std::optional<QString> output;
    std::optional<QString> error;
    QString model;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;

    AgentRun() = default; // blank, for reading
    // A new run in `running`, started at `started`.
    AgentRun(QUuid taskID, QUuid agentID, QString model, Instant started, std::optional<QUuid> clientID = std::nullopt);
    RECORD_MEMBERS(AgentRun)

    template <class F>
    static void fields(F &&f)
    {
        f("id", &AgentRun::id);
        f("taskID", &AgentRun::taskID);
        f("agentID", &AgentRun::agentID);
        f("clientID", &AgentRun::clientID);
        f("state", &AgentRun::state);
        f("started", &AgentRun::started);
        f("finished", &AgentRun::finished);
        f("output", &AgentRun::output);
        f("error", &AgentRun::error);
        f("model", &AgentRun::model);
        f("inputTokens", &AgentRun::inputTokens);
        f("outputTokens", &AgentRun::outputTokens);
    }
};

// What one AI request answered; lives only in memory.
struct AIResult {
    QString text;
    std::optional<qint64> inputTokens;
    std::optional<qint64> outputTokens;
};

namespace json {
void write(Writer &w, RunState v);
void read(Value &v, RunState &out, Context &c);
} // namespace json
JSON_RECORD(AgentRun)
