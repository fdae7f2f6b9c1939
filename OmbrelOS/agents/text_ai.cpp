/*
 * Builds the JSON body of a request and turns the HTTP reply into a text with token counts, or
 * into an error for the user. The status is judged first, so the body of a refused request is not
 * parsed. The readers below treat a member of an unexpected kind as absent instead of failing.
 * Whether the reply is complete and holds text is decided only after the whole document has been
 * read.
 */
#include "agents/text_ai.h"
#include "core/error.h"
#include "core/json_impl.h"


namespace TextAI {

QString contactMessage() { return QStringLiteral("Não foi possível contactar a IA. Verifica a Internet e tenta novamente."); }
QString invalidReplyMessage() { return QStringLiteral("Resposta da IA inválida."); }
QString tooLargeMessage()
{
    return QStringLiteral("A resposta da IA é demasiado grande e foi interrompida. Nada foi guardado.");
}
QString tooSlowMessage()
{
    return QStringLiteral("A resposta da IA demorou demasiado e foi interrompida. Nada foi guardado; podes tentar novamente.");
}
QString badKeyMessage()
{
    return QStringLiteral("A chave de API tem caracteres inválidos. Configura-a em Conversar.");
}

bool keySendable(const QString &key)
{
    if (key.isEmpty())
        return false;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        // Refuses the control ranges below 0x20 and from 0x7f to 0x9f, and the Unicode line and
        // paragraph separators. A key ending in a line feed (0x0a) fails, while a space (0x20)
        // passes this test.
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029)
            return false;
    }
    return true;
}

QByteArray requestBody(const AIRequest &request)
{
    json::Writer w;
    w.beginObject();
    w.key("model");
    w.string(request.model);
    w.key("instructions");
    w.string(request.instructions);
    w.key("input");
    w.string(request.input);
    w.key("store");
    // Asks the provider not to keep the response for later retrieval.
    w.boolean(false);
    w.key("max_output_tokens");
    w.integer(maxOutputTokens);
    w.endObject();
    return w.take();
}

namespace {
// A text, or none for a value of any other kind.
std::optional<QString> text(json::Value &v, json::Context &c)
{
    if (json::kind(v, c) != json::Kind::text) {
        // An unwanted value still has to be consumed, so that reading goes on after it.
        json::skip(v, c);
        return std::nullopt;
    }
    QString t;
    json::read(v, t, c);
    return t;
}

// A whole count, or none for anything else (a fraction, a text).
std::optional<qint64> count(json::Value &v, json::Context &c)
{
    if (json::kind(v, c) != json::Kind::number) {
        json::skip(v, c);
        return std::nullopt;
    }
    try {
        qint64 n = 0;
        json::read(v, n, c);
        return n;
    } catch (const json::DecodeError &e) {
        // A number that is no whole count, such as 12.5, costs only that count. A badText error is
        // passed on and ends the reading of the reply.
        if (e.badText())
            throw;
        return std::nullopt;
    }
}

// The text of every "output_text" part of every message, in order. A list
// that holds anything but objects gives nothing.
QStringList outputTexts(json::Value &output, json::Context &c)
{
    QStringList texts;
    const bool items = json::forEachObject(output, c, [&](json::Value &item) {
        json::readMembers(item, c, {"content"}, [&](int, json::Value &content) {
            // Gathered for each content list apart: a list holding something other than objects
            // loses its own parts, and those of other messages stay.
            QStringList parts;
            const bool objects = json::forEachObject(content, c, [&](json::Value &part) {
                std::optional<QString> type, t;
                // Both members are collected before they are tested, since JSON members may come
                // in either order.
                json::readMembers(part, c, {"type", "text"}, [&](int at, json::Value &v) { (at == 0 ? type : t) = text(v, c); });
                if (type == QLatin1String("output_text") && t)
                    parts.append(*t);
            });
            if (objects)
                texts += parts;
        });
    });
    return items ? texts : QStringList();
}
} // namespace

AIResult readReply(int status, const QByteArray &body)
{
    if (status < 100 || status > 599)
        throw WorkspaceError(invalidReplyMessage());
    // 401 and 429 come before the general range test, which would otherwise catch them with a less
    // precise message.
    if (status == 401)
        throw WorkspaceError(QStringLiteral("A chave de API foi recusada. Configura-a em Conversar."));
    if (status == 429)
        throw WorkspaceError(QStringLiteral("A API atingiu um limite ou não tem saldo. Verifica a conta do fornecedor."));
    if (status < 200 || status > 299)
        throw WorkspaceError(QStringLiteral("A IA recusou o pedido (HTTP %1). Verifica o modelo e o acesso da conta.").arg(status));

    bool completed = false;
    QStringList texts;
    std::optional<qint64> inputTokens, outputTokens;
    // A list at the top has no status, like an object without one.
    json::readDocument(body, [&](json::Value &top, json::Context &c) {
        if (json::kind(top, c) != json::Kind::object)
            return json::skip(top, c);
        json::readMembers(top, c, {"status", "output", "usage"}, [&](int at, json::Value &v) {
            // The number is the position in the list of names: 0 is status, 1 output, 2 usage.
            if (at == 0) {
                // A status that is missing or not a text leaves this false, and the reply is
                // refused as incomplete.
                completed = text(v, c) == QLatin1String("completed");
            } else if (at == 1) {
                texts = outputTexts(v, c);
            } else if (json::kind(v, c) == json::Kind::object) {
                json::readMembers(v, c, {"input_tokens", "output_tokens"}, [&](int which, json::Value &n) {
                    (which == 0 ? inputTokens : outputTokens) = count(n, c);
                });
            } else {
                json::skip(v, c);
            }
        });
    });
    // Checked after the whole document, because the status may follow the output. Text from an
    // unfinished reply is thus discarded.
    if (!completed)
        throw WorkspaceError(QStringLiteral("A geração ficou incompleta. Não foi guardada como uma entrega concluída."));

    const QString text = texts.join(QLatin1Char('\n'));
    // Trimmed only for this test: parts "A" and "B" become two lines, and spaces around them stay
    // in the result.
    if (text.trimmed().isEmpty())
        throw WorkspaceError(QStringLiteral("A IA não devolveu uma proposta em texto."));

    AIResult result;
    result.text = text;
    // Counts the reply did not give stay absent instead of turning into zero.
    result.inputTokens = inputTokens;
    result.outputTokens = outputTokens;
    return result;
}

} // namespace TextAI
