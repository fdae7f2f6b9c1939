#pragma once
// Replies of the AI provider's Responses endpoint, shaped as its published
// schema requires (the README of the contract lists what real replies
// carry), and a way to wait for one request through the real gateway.
#include "http_standin.h"
#include "schema_check.h"
#include "until.h"

#include "agents/text_ai.h"
#include "core/json_impl.h"

#include <QCoreApplication>

namespace ai {

inline QByteArray str(const QString &s) { return json::encode(s); }

inline QByteArray text(const QString &t)
{
    return R"({"type":"output_text","text":)" + str(t) + R"(,"annotations":[],"logprobs":[]})";
}
inline QByteArray refusal(const QString &r) { return R"({"type":"refusal","refusal":)" + str(r) + "}"; }
inline QByteArray message(const QList<QByteArray> &parts)
{
    static int n = 0;
    return R"({"type":"message","id":"msg_)" + QByteArray::number(++n)
        + R"(","status":"completed","role":"assistant","content":[)" + parts.join(',') + "]}";
}
inline QByteArray reasoning() { return R"({"type":"reasoning","id":"rs_1","summary":[]})"; }
inline QByteArray usage(qint64 in, qint64 out)
{
    return R"({"input_tokens":)" + QByteArray::number(in)
        + R"(,"input_tokens_details":{"cached_tokens":0,"cache_write_tokens":0},"output_tokens":)"
        + QByteArray::number(out) + R"(,"output_tokens_details":{"reasoning_tokens":0},"total_tokens":)"
        + QByteArray::number(in + out) + "}";
}

// A whole Response. `status` is written as given (a JSON value) unless empty,
// `usageJson` likewise.
inline QByteArray response(const QList<QByteArray> &items, const QByteArray &status = "\"completed\"",
                           const QByteArray &usageJson = usage(10, 20), const QByteArray &incomplete = "null")
{
    QByteArray r = R"({"id":"resp_1","object":"response","created_at":1765620000,)";
    if (!status.isEmpty())
        r += "\"status\":" + status + ",";
    r += R"("error":null,"incomplete_details":)" + incomplete
        + R"(,"instructions":"És um assistente.","model":"gpt-4.1-mini","tools":[],"output":[)" + items.join(',')
        + R"(],"parallel_tool_calls":true,"metadata":{},"tool_choice":"auto","temperature":1,"top_p":1)";
    if (!usageJson.isEmpty())
        r += ",\"usage\":" + usageJson;
    return r + "}";
}

inline QByteArray errorBody(const QByteArray &type, const QByteArray &message, const QByteArray &code)
{
    return R"({"error":{"type":")" + type + R"(","message":")" + message + R"(","param":null,"code":)"
        + (code.isEmpty() ? QByteArray("null") : "\"" + code + "\"") + "}}";
}

// Turns the loop until `gateway` answers the request.
inline std::optional<AIOutcome> ask(AIGateway &gateway, const AIRequest &request,
                                    const std::function<void(std::function<void()>)> &whileWaiting = {})
{
    std::optional<AIOutcome> out;
    const std::function<void()> stop = gateway.generate(request, [&](const AIOutcome &o) { out = o; });
    if (whileWaiting)
        whileWaiting(stop);
    drive::until([&] { return out.has_value(); }, 20000, "the gateway's answer");
    return out;
}

} // namespace ai
