/*
 * Builds the JSON request for one chat turn and takes the text out of the provider's reply,
 * holding no state and sending nothing itself. The prompt from instructions() goes into
 * requestBody() together with the recent lines, and replyText() later reads the answer that comes
 * back. The fixed Portuguese sentences are the refusals that the session shows in its error text.
 */
#include "architect/architect_chat.h"

#include "core/json_impl.h"
#include "office/palette.h"

QString ArchitectChat::noKeyMessage() { return QStringLiteral("Configura a chave de API no painel Ligação à OpenAI."); }
QString ArchitectChat::cancelledMessage() { return QStringLiteral("Pedido cancelado."); }
QString ArchitectChat::spaceChangedMessage()
{
    return QStringLiteral("O espaço mudou durante o pedido. A resposta não foi guardada noutro espaço.");
}
QString ArchitectChat::staleMessage() { return QStringLiteral("O espaço mudou. Pede uma proposta atualizada."); }

// The colours and furniture come from the same Palette and Furnishings lists that
// AIProposal::apply checks against, so a name offered here is one it knows. The range "5 a 24" is
// written out in the text and has to change together with the bounds in apply(). The keys named
// must also match AIProposal::fields, or a reply would not be read as a proposal.
QString ArchitectChat::instructions(const QString &spaceName, const Studio &plan)
{
    QStringList kinds;
    for (Furnishing k : Furnishings::all())
        kinds.append(Furnishings::rawValue(k));
    return QStringLiteral("És o Arquiteto do Teravin. Fala português de Portugal, com clareza e proximidade. "
                          "Trabalhas apenas no espaço ")
        + spaceName
        + QStringLiteral(". Não tens acesso a outros espaços, e-mail ou agenda externa. Nunca afirmes ter executado "
                         "alterações. Responde apenas com um objeto JSON com message (texto), e opcionalmente width, "
                         "depth (5 a 24), floor, wall, furniture, x, y (coordenadas base zero). Só propõe alterações "
                         "quando pedidas, não inventes funcionalidades. Cores: ")
        + Palette::surfaces().join(QStringLiteral(", ")) + QStringLiteral(". Objetos: ")
        + kinds.join(QStringLiteral(", ")) + QStringLiteral(". Estado atual: ") + QString::fromUtf8(json::encode(plan))
        + QStringLiteral(". Para salas, divisórias e RH explica a utilização das ferramentas manuais; não podes "
                         "alterá-los por esta conversa. Não uses markdown à volta do JSON.");
}

QByteArray ArchitectChat::requestBody(const QString &model, const QString &instructions, const QList<ChatLine> &history)
{
    json::Writer w;
    w.beginObject();
    w.key("model");
    w.string(model);
    w.key("instructions");
    w.string(instructions);
    w.key("input");
    w.beginArray();
    for (const ChatLine &line : history) {
        w.beginObject();
        w.key("role");
        // The provider knows more roles ("system", "developer") that would
        // carry more weight than the user's words; a stored line of any
        // other role goes as the user's.
        w.string(line.role == QLatin1String("assistant") ? QStringLiteral("assistant") : QStringLiteral("user"));
        w.key("content");
        w.string(line.text);
        w.endObject();
    }
    w.endArray();
    // Asks the provider not to keep the response; the conversation is carried by the lines sent
    // with each request.
    w.key("store");
    w.boolean(false);
    w.key("max_output_tokens");
    w.integer(maxOutputTokens);
    w.endObject();
    return w.take();
}

QString ArchitectChat::replyText(const QByteArray &body)
{
    // The "text" of every content part of every output item. Output that
    // holds anything but objects gives no text; an item whose content
    // does is passed over.
    QStringList texts;
    json::readDocument(body, [&](json::Value &top, json::Context &c) {
        if (json::kind(top, c) != json::Kind::object)
            return json::skip(top, c);
        json::readMembers(top, c, {"output"}, [&](int, json::Value &output) {
            // Texts are gathered here first and reach `texts` only once the whole array has proved
            // to hold objects, so a bad element late in the list also discards what came before
            // it.
            QStringList found;
            const bool items = json::forEachObject(output, c, [&](json::Value &item) {
                json::readMembers(item, c, {"content"}, [&](int, json::Value &content) {
                    QStringList parts;
                    const bool objects = json::forEachObject(content, c, [&](json::Value &part) {
                        json::readMembers(part, c, {"text"}, [&](int, json::Value &t) {
                            // The check comes before emplace_back, so a "text" that is not a
                            // string adds no blank line to the joined answer.
                            if (json::kind(t, c) != json::Kind::text)
                                return json::skip(t, c);
                            json::read(t, parts.emplace_back(), c);
                        });
                    });
                    // With one item holding the parts "A" and "B" and a second whose content is
                    // mixed, the result is "A", a line feed and "B".
                    if (objects)
                        found += parts;
                });
            });
            if (items)
                texts = found;
        });
    });
    return texts.join(QLatin1Char('\n'));
}

