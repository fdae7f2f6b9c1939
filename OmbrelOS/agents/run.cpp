/*
 * Holds the stored texts of the run states and builds new run records. Labels, lookup and JSON
 * share one table.
 */
#include "agents/run.h"
#include "core/json_impl.h"

namespace {
// Saved runs contain these exact texts, so rewording a label also breaks the match with existing
// records.
const json::EnumTable<RunState, 5> stateTable{{
    {RunState::running, u"A executar"},
    {RunState::review, u"Para aprovação"},
    {RunState::done, u"Concluído"},
    {RunState::failed, u"Falhou"},
    {RunState::cancelled, u"Cancelado"},
}};
} // namespace

namespace RunStates {
QString label(RunState s) { return stateTable.text(s); }
std::optional<RunState> from(const QString &label) { return stateTable.from(label); }
QList<RunState> all() { return stateTable.all(); }
} // namespace RunStates

// The state keeps its default, running; finish time, output, error and token counts stay absent.
AgentRun::AgentRun(QUuid taskID, QUuid agentID, QString model, Instant started, std::optional<QUuid> clientID)
    : id(newId()), taskID(taskID), agentID(agentID), clientID(clientID),
      started(started), model(std::move(model))
{
}

void json::write(Writer &w, RunState v) { writeEnum(w, v, stateTable); }
void json::read(Value &v, RunState &out, Context &c) { readEnum(v, out, c, stateTable); }

JSON_RECORD_IMPL(AgentRun)

RECORD_MEMBERS_IMPL(AgentRun)
