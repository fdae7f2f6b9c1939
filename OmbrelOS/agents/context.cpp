/*
 * Builds the run input in one pass that only reads its arguments. Refusals about the agent and
 * blocked work come first, then the client is found through the task's project, because that
 * client decides which knowledge applies. Size is checked last, on the encoded bytes.
 */
#include "agents/context.h"
#include "records/gate.h"
#include "records/clients.h"
#include "core/error.h"
#include "core/json_impl.h"

JSON_RECORD_IMPL(ClientContext)
JSON_RECORD_IMPL(ContextPayload)

namespace AgentContext {

ContextInput input(const WorkTask &task, const WorkspaceData &data, const Bot &agent)
{
    if (agent.isSuspended() || !task.agentID || *task.agentID != agent.id)
        throw WorkspaceError(QStringLiteral("Escolhe um agente local ativo para a tarefa."));
    if (!Gate::blocking(data, task).isEmpty() || task.hasBlockReason())
        throw WorkspaceError(QStringLiteral("A tarefa está bloqueada. Resolve primeiro as dependências ou o motivo registado."));

    // Stays empty when the task has no project, the project is not found or it has no client; then
    // only general knowledge is included.
    std::optional<QUuid> clientRef;
    if (task.projectID) {
        for (const WorkProject &p : data.projects) {
            if (p.id == *task.projectID) {
                clientRef = p.clientID;
                break;
            }
        }
    }
    ContextPayload payload;
    payload.task = task.title;
    payload.detail = task.detail;
    if (clientRef) {
        const WorkClient *client = Clients::activeClient(data, *clientRef);
        if (!client)
            throw WorkspaceError(QStringLiteral("O cliente deste projeto está arquivado ou indisponível."));
        payload.client = ClientContext{client->name, client->brief, client->goals, client->voice, client->frequency};
    }
    for (const Knowledge &k : data.knowledge.value_or(QList<Knowledge>())) {
        if (k.archived || !k.confirmed)
            continue;
        // Knowledge of client A reaches a task of A but not one of B; knowledge without a client
        // reaches both.
        if (!k.clientID || (clientRef && *k.clientID == *clientRef))
            payload.knowledge.append(k);
    }
    for (const WorkComment &c : task.comments.value_or(QList<WorkComment>()))
        payload.comments.append(c.text);

    QByteArray bytes = json::encode(payload);
    // The size counts UTF-8 bytes, not characters, so "ã" takes two: 29999 bytes pass, 30000 are
    // refused.
    if (bytes.size() >= maxBytes)
        throw WorkspaceError(QStringLiteral("O contexto ultrapassa 30 KB. Reduz o briefing ou o conhecimento antes de executar."));
    return {QString::fromUtf8(bytes), clientRef};
}

} // namespace AgentContext
