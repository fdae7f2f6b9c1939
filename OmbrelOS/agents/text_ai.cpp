#include "agents/text_ai.h"
#include "core/error.h"
#include "core/json_impl.h"

#include <rapidjson/document.h>
#include <cmath>
#include <cstring>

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
    w.boolean(false);
    w.key("max_output_tokens");
    w.integer(maxOutputTokens);
    w.endObject();
    return w.take();
}

namespace {
std::optional<qint64> count(const rapidjson::Value &usage, const char *name)
{
    const auto it = usage.FindMember(name);
    if (it == usage.MemberEnd() || !it->value.IsNumber())
        return std::nullopt;
    const rapidjson::Value &v = it->value;
    if (v.IsInt64())
        return v.GetInt64();
    if (v.IsUint64())
        return std::nullopt; // beyond a signed count
    const double d = v.GetDouble();
    if (d != std::floor(d) || std::abs(d) > 9.0e15)
        return std::nullopt;
    return qint64(d);
}

bool isString(const rapidjson::Value &obj, const char *name, const char *equal = nullptr)
{
    const auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsString())
        return false;
    return !equal || (std::strcmp(it->value.GetString(), equal) == 0
                      && it->value.GetStringLength() == std::strlen(equal));
}

const rapidjson::Value *arrayOfObjects(const rapidjson::Value &obj, const char *name)
{
    const auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || !it->value.IsArray())
        return nullptr;
    for (const auto &x : it->value.GetArray())
        if (!x.IsObject())
            return nullptr;
    return &it->value;
}
} // namespace

AIResult readReply(int status, const QByteArray &body)
{
    if (status < 100 || status > 599)
        throw WorkspaceError(invalidReplyMessage());
    if (status == 401)
        throw WorkspaceError(QStringLiteral("A chave de API foi recusada. Configura-a em Conversar."));
    if (status == 429)
        throw WorkspaceError(QStringLiteral("A API atingiu um limite ou não tem saldo. Verifica a conta do fornecedor."));
    if (status < 200 || status > 299)
        throw WorkspaceError(QStringLiteral("A IA recusou o pedido (HTTP %1). Verifica o modelo e o acesso da conta.").arg(status));

    rapidjson::Document doc;
    json::parse(body, doc);
    if (!doc.IsObject() && !doc.IsArray())
        throw json::DecodeError(QStringLiteral("O documento não é um objeto nem uma lista JSON."), QString());
    static const rapidjson::Value emptyObject(rapidjson::kObjectType);
    const rapidjson::Value &top = doc.IsObject() ? static_cast<const rapidjson::Value &>(doc) : emptyObject;

    if (!isString(top, "status", "completed"))
        throw WorkspaceError(QStringLiteral("A geração ficou incompleta. Não foi guardada como uma entrega concluída."));

    QStringList texts;
    if (const rapidjson::Value *output = arrayOfObjects(top, "output")) {
        for (const auto &item : output->GetArray()) {
            const rapidjson::Value *content = arrayOfObjects(item, "content");
            if (!content)
                continue;
            for (const auto &part : content->GetArray()) {
                if (!isString(part, "type", "output_text") || !isString(part, "text"))
                    continue;
                const rapidjson::Value &t = part["text"];
                texts.append(QString::fromUtf8(t.GetString(), qsizetype(t.GetStringLength())));
            }
        }
    }
    const QString text = texts.join(QLatin1Char('\n'));
    if (text.trimmed().isEmpty())
        throw WorkspaceError(QStringLiteral("A IA não devolveu uma proposta em texto."));

    AIResult result;
    result.text = text;
    const auto usage = top.FindMember("usage");
    if (usage != top.MemberEnd() && usage->value.IsObject()) {
        result.inputTokens = count(usage->value, "input_tokens");
        result.outputTokens = count(usage->value, "output_tokens");
    }
    return result;
}

} // namespace TextAI
