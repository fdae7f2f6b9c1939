#include "architect/architect_chat.h"

#include "agents/services/openai_gateway.h"
#include "agents/text_ai.h"
#include "core/error.h"
#include "core/json_impl.h"
#include "core/product.h"
#include "office/palette.h"
#include "platform/ai_key.h"
#include "world/store.h"

#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <rapidjson/document.h>

ArchitectChat::ArchitectChat(Store &store, HttpClient &http, SecretStore &secrets, QObject *parent)
    : QObject(parent), m_store(store), m_http(http), m_secrets(secrets)
{
    // The panel opens by itself only while there is no model to ask.
    m_connection = model().isEmpty();
}

ArchitectChat::~ArchitectChat() { cancel(); }

QString ArchitectChat::model() { return QSettings().value(Product::modelPreference()).toString(); }
void ArchitectChat::setModel(const QString &name) { QSettings().setValue(Product::modelPreference(), name); }

QString ArchitectChat::noKeyMessage() { return QStringLiteral("Configura a chave de API no painel Ligação à OpenAI."); }
QString ArchitectChat::cancelledMessage() { return QStringLiteral("Pedido cancelado."); }
QString ArchitectChat::spaceChangedMessage()
{
    return QStringLiteral("O espaço mudou durante o pedido. A resposta não foi guardada noutro espaço.");
}
QString ArchitectChat::staleMessage() { return QStringLiteral("O espaço mudou. Pede uma proposta atualizada."); }

void ArchitectChat::setConnection(bool open)
{
    if (m_connection == open)
        return;
    m_connection = open;
    Q_EMIT changed();
}

void ArchitectChat::setInput(const QString &text)
{
    if (m_input == text)
        return;
    m_input = text;
    Q_EMIT changed();
}

bool ArchitectChat::canSend() const { return !m_input.trimmed().isEmpty() && !model().isEmpty(); }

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
    w.key("store");
    w.boolean(false);
    w.key("max_output_tokens");
    w.integer(maxOutputTokens);
    w.endObject();
    return w.take();
}

QString ArchitectChat::replyText(const QByteArray &body)
{
    rapidjson::Document doc;
    json::parse(body, doc);
    QStringList texts;
    if (!doc.IsObject())
        return {};
    const auto output = doc.FindMember("output");
    if (output == doc.MemberEnd() || !output->value.IsArray())
        return {};
    for (const auto &item : output->value.GetArray())
        if (!item.IsObject())
            return {};
    for (const auto &item : output->value.GetArray()) {
        const auto content = item.FindMember("content");
        if (content == item.MemberEnd() || !content->value.IsArray())
            continue;
        bool allObjects = true;
        for (const auto &part : content->value.GetArray())
            allObjects = allObjects && part.IsObject();
        if (!allObjects)
            continue;
        for (const auto &part : content->value.GetArray()) {
            const auto t = part.FindMember("text");
            if (t == part.MemberEnd() || !t->value.IsString())
                continue;
            texts.append(QString::fromUtf8(t->value.GetString(), qsizetype(t->value.GetStringLength())));
        }
    }
    return texts.join(QLatin1Char('\n'));
}

void ArchitectChat::send()
{
    if (m_busy || m_input.trimmed().isEmpty())
        return;
    const QString modelName = model();
    if (modelName.isEmpty())
        return;
    const QString key = AIKey::read(m_secrets);
    if (key.isEmpty()) {
        m_connection = true;
        m_error = noKeyMessage();
        Q_EMIT changed();
        return;
    }
    const QString text = m_input;
    const bool saved = m_store.commit([&](World &w) {
        if (!w.conversation)
            w.conversation = QList<ChatLine>();
        w.conversation->append(ChatLine(QStringLiteral("user"), text));
    });
    if (!saved) {
        m_error = QStringLiteral("Não foi possível guardar a mensagem.");
        Q_EMIT changed();
        return;
    }
    m_input.clear();
    m_busy = true;
    m_error.clear();
    m_proposal.reset();

    const World &world = m_store.world();
    Snapshot snap{world.environment(), world.activeSpaceID};
    const QList<ChatLine> all = world.conversation.value_or(QList<ChatLine>());
    const QList<ChatLine> history = all.mid(std::max<qsizetype>(0, all.size() - historyLines));
    const QByteArray body = requestBody(modelName, instructions(world.spaceName, snap.base), history);

    CancelToken token;
    m_task = token;
    Q_EMIT changed();

    // Refusals made before anything is sent still answer later, so the
    // request always ends the same way, through finish().
    const std::optional<QUrl> url = OpenAIGateway::endpoint();
    if (!TextAI::keySendable(key) || !url) {
        const QString why = url ? TextAI::badKeyMessage() : TextAI::contactMessage();
        QTimer::singleShot(0, this, [this, why] {
            fail(why);
        });
        return;
    }
    HttpRequest request;
    request.method = "POST";
    request.url = *url;
    request.headers = {{"Authorization", "Bearer " + key.toUtf8()}, {"Content-Type", "application/json"}};
    request.body = body;
    request.idleTimeoutMs = timeoutMs;
    request.overallTimeoutMs = timeoutMs;
    QPointer<ArchitectChat> self(this);
    m_http.send(request, token, [self, snap, token](const HttpResult &r) {
        // The sheet may have gone while the reply travelled.
        if (!self)
            return;
        if (token.isCancelled() || r.outcome == HttpResult::Outcome::cancelled)
            return self->fail(cancelledMessage());
        self->finish(snap, r);
    });
}

void ArchitectChat::fail(const QString &text)
{
    m_error = text;
    m_busy = false;
    Q_EMIT changed();
}

void ArchitectChat::finish(const Snapshot &snap, const HttpResult &r)
{
    using O = HttpResult::Outcome;
    switch (r.outcome) {
    case O::transport:
    case O::idleTimeout:
        return fail(TextAI::contactMessage());
    case O::overallTimeout:
        return fail(TextAI::tooSlowMessage());
    case O::tooLarge:
        return fail(TextAI::tooLargeMessage());
    case O::cancelled:
        return fail(cancelledMessage());
    case O::answered:
        break;
    }
    if (m_store.world().activeSpaceID != snap.space)
        return fail(spaceChangedMessage());
    // A redirect is a refusal too: the key is never sent on to another address.
    if (r.status < 200 || r.status > 299)
        return fail(QStringLiteral("A ligação foi recusada (HTTP %1). Verifica a chave, o modelo e o saldo da conta.")
                        .arg(r.status));
    QString text;
    try {
        text = replyText(r.body);
    } catch (const json::DecodeError &e) {
        return fail(e.message());
    }
    if (text.isEmpty())
        return fail(QStringLiteral("A resposta não contém texto. Tenta novamente."));
    const std::optional<AIProposal> proposal = AIProposal::read(text);
    if (proposal && proposal->changes()) {
        try {
            (void)proposal->apply(snap.base);
        } catch (const AIError &e) {
            return fail(e.message());
        }
        m_proposal = proposal;
        m_base = snap.base;
        m_proposalSpaceID = snap.space;
    }
    const QString answer = proposal ? proposal->message : text;
    // An answer is kept even when the conversation list went missing
    // meanwhile: the list is made again rather than the answer dropped.
    const bool saved = m_store.commit([&](World &w) {
        if (!w.conversation)
            w.conversation = QList<ChatLine>();
        w.conversation->append(ChatLine(QStringLiteral("assistant"), answer));
    });
    if (!saved)
        return fail(QStringLiteral("Resposta recebida, mas não foi possível guardá-la."));
    m_busy = false;
    Q_EMIT changed();
}

void ArchitectChat::approve()
{
    const World &world = m_store.world();
    const Studio current = world.environment();
    if (!m_proposal || m_proposalSpaceID != world.activeSpaceID || !m_base || !(*m_base == current)) {
        m_proposal.reset();
        m_error = staleMessage();
        Q_EMIT changed();
        return;
    }
    Studio next;
    try {
        next = m_proposal->apply(current);
    } catch (const AIError &e) {
        m_error = e.message();
        Q_EMIT changed();
        return;
    }
    const QString decision = QStringLiteral("IA · proposta aprovada: ") + m_proposal->message;
    const bool saved = m_store.commit([&](World &w) {
        w.studio = next;
        w.decisions.append(decision);
    });
    if (!saved)
        m_error = m_store.error().value_or(QStringLiteral("Erro ao guardar."));
    else
        m_proposal.reset();
    Q_EMIT changed();
}

void ArchitectChat::discard()
{
    if (!m_proposal)
        return;
    m_proposal.reset();
    Q_EMIT changed();
}

void ArchitectChat::cancel()
{
    if (m_task)
        m_task->cancel();
}

bool ArchitectChat::saveKey(const QString &typed)
{
    const QString key = typed.trimmed();
    if (key.isEmpty()) {
        m_error = QStringLiteral("Introduz a chave antes de guardar.");
        Q_EMIT changed();
        return false;
    }
    try {
        AIKey::save(m_secrets, key);
    } catch (const WorkspaceError &e) {
        m_error = e.message();
        Q_EMIT changed();
        return false;
    }
    m_error = QStringLiteral("Chave guardada.");
    Q_EMIT changed();
    return true;
}
