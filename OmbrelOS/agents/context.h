#pragma once
// The exact text an agent's AI run receives: the task, its comments, the
// briefing of its client and the confirmed knowledge that applies, as one
// compact JSON document. A pure function of its arguments, so the review
// sheet, the start of a run and the check after the answer all see the same
// bytes.
#include "agents/bot.h"
#include "world/workspace.h"

struct ClientContext {
    QString name;
    QString brief;
    QString goals;
    QString voice;
    std::optional<qint64> frequency;

    template <class F>
    static void fields(F &&f)
    {
        f("name", &ClientContext::name);
        f("brief", &ClientContext::brief);
        f("goals", &ClientContext::goals);
        f("voice", &ClientContext::voice);
        f("frequency", &ClientContext::frequency);
    }
};

struct ContextPayload {
    QString task;
    QString detail;
    QList<QString> comments;
    std::optional<ClientContext> client;
    QList<Knowledge> knowledge;

    template <class F>
    static void fields(F &&f)
    {
        f("task", &ContextPayload::task);
        f("detail", &ContextPayload::detail);
        f("comments", &ContextPayload::comments);
        f("client", &ContextPayload::client);
        f("knowledge", &ContextPayload::knowledge);
    }
};
JSON_RECORD(ClientContext)
JSON_RECORD(ContextPayload)

struct ContextInput {
    QString text;
    std::optional<QUuid> clientID;
};

namespace AgentContext {
inline constexpr qsizetype maxBytes = 30000; // the document must stay below this
// Throws WorkspaceError when the agent may not work on the task with AI or
// the document would be too large.
ContextInput input(const WorkTask &task, const WorkspaceData &data, const Bot &agent);
} // namespace AgentContext
