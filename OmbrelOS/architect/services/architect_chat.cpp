/*
 * Runs one chat exchange at a time as a chain of callbacks. send() commits the user's line and
 * waits until it is written, ask() posts the request, and finish() checks the reply, holds a
 * workable proposal and stores the answer. m_busy is set in send() and cleared in fail() or at the
 * end of finish(), so a new path that reaches neither would leave the chat refusing to send. The
 * Snapshot taken with the message travels along the chain, and approve() commits a proposal only
 * while its plan and space still match the world.
 */
#include "architect/services/architect_chat.h"

#include "agents/services/openai_gateway.h"
#include "agents/text_ai.h"
#include "core/error.h"
#include "core/json_error.h"
#include "platform/ai_key.h"
#include "platform/preferences.h"
#include "world/store.h"

#include <QPointer>
#include <QTimer>

ArchitectChat::Session::Session(Store &store, HttpClient &http, SecretStore &secrets, Preferences *preferences,
                                QObject *parent)
    : QObject(parent), m_store(store), m_http(http), m_secrets(secrets), m_preferences(preferences)
{
    // The panel opens by itself only while there is no model to ask.
    m_connection = model().isEmpty();
}

ArchitectChat::Session::~Session() { cancel(); }

QString ArchitectChat::Session::model() const
{
    return m_preferences ? m_preferences->get(Setting::aiModel) : QString();
}

void ArchitectChat::Session::setModel(const QString &name)
{
    if (m_preferences)
        m_preferences->set(Setting::aiModel, name);
}

void ArchitectChat::Session::setConnection(bool open)
{
    if (m_connection == open)
        return;
    m_connection = open;
    Q_EMIT changed();
}

void ArchitectChat::Session::setInput(const QString &text)
{
    // Without this test, a field that answers changed() by writing its text back would signal
    // without end.
    if (m_input == text)
        return;
    m_input = text;
    Q_EMIT changed();
}

bool ArchitectChat::Session::canSend() const { return !m_input.trimmed().isEmpty() && !model().isEmpty(); }

void ArchitectChat::Session::send()
{
    if (m_busy || m_input.trimmed().isEmpty())
        return;
    const QString modelName = model();
    if (modelName.isEmpty())
        return;
    // The key is read again for each message, so one stored by saveKey() counts from the next
    // send. It is read before the commit: with no key, the conversation and the typed text stay as
    // they were.
    const QString key = AIKey::read(m_secrets);
    if (key.isEmpty()) {
        m_connection = true;
        m_error = noKeyMessage();
        Q_EMIT changed();
        return;
    }
    const QString text = m_input;
    // The request is made of the world the message joins: the space and
    // plan it speaks of, and the conversation up to it.
    Snapshot snap;
    QByteArray body;
    // Snapshot, history and body are taken inside the commit, after the append, so the request
    // includes the new message and describes exactly the world that holds it.
    const bool saved = m_store.commit([&](World &w) {
        if (!w.conversation)
            w.conversation = QList<ChatLine>();
        w.conversation->append(ChatLine(QStringLiteral("user"), text));
        snap = Snapshot{w.environment(), w.activeSpaceID};
        const QList<ChatLine> &all = *w.conversation;
        // Keeps the last 12 lines: with 15 stored, mid(3) drops the oldest three; with 5, the
        // start would be -7, so it is held at 0 and all five go.
        const QList<ChatLine> history = all.mid(std::max<qsizetype>(0, all.size() - historyLines));
        body = requestBody(modelName, instructions(w.spaceName, snap.base), history);
    });
    // The input field is cleared only further down, so a refused commit leaves the text there for
    // another try.
    if (!saved) {
        m_error = QStringLiteral("Não foi possível guardar a mensagem.");
        Q_EMIT changed();
        return;
    }
    m_input.clear();
    m_busy = true;
    m_error.clear();
    m_proposal.reset();
    // Each request gets its own token, so a late cancel of an earlier one cannot stop this one.
    // m_task keeps a copy for cancel() to reach.
    CancelToken token;
    m_task = token;
    Q_EMIT changed();
    // Nothing is sent before the message is in the row; a message not
    // written comes back to the field.
    m_store.whenWritten(this, [this, token, text, key, snap, body](bool written) {
        if (!written) {
            m_input = text;
            return fail(QStringLiteral("Não foi possível guardar a mensagem."));
        }
        // A cancel can come while the message is still being written. The line then stays in the
        // conversation, but no request goes out.
        if (token.isCancelled())
            return fail(cancelledMessage());
        ask(token, key, snap, body);
    });
}

void ArchitectChat::Session::ask(const CancelToken &token, const QString &key, const Snapshot &snap, const QByteArray &body)
{
    // Refusals made before anything is sent still answer later, so the
    // request always ends the same way, through finish().
    const std::optional<QUrl> url = OpenAIGateway::endpoint();
    if (!TextAI::keySendable(key) || !url) {
        const QString why = url ? TextAI::badKeyMessage() : TextAI::contactMessage();
        // With `this` as context, Qt drops the call if the session is destroyed before the timer
        // fires.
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
    // The idle limit equals the overall one, 90 seconds, so a server that stays silent while it
    // works is not cut off sooner.
    request.idleTimeoutMs = timeoutMs;
    request.overallTimeoutMs = timeoutMs;
    QPointer<Session> self(this);
    m_http.send(request, token, [self, snap, token](const HttpResult &r) {
        // The sheet may have gone while the reply travelled.
        if (!self)
            return;
        // The token is tested as well as the outcome, because a cancel may come too late to stop
        // the transfer; a complete answer is then still dropped.
        if (token.isCancelled() || r.outcome == HttpResult::Outcome::cancelled)
            return self->fail(cancelledMessage());
        self->finish(snap, r);
    });
}

void ArchitectChat::Session::fail(const QString &text)
{
    m_error = text;
    m_busy = false;
    Q_EMIT changed();
}

// The checks run from the transport inwards: outcome, space, HTTP status, JSON, text, proposal.
// The first that fails ends the exchange through fail(), before the answer is added to the
// conversation.
void ArchitectChat::Session::finish(const Snapshot &snap, const HttpResult &r)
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
    // commit() writes to whichever space is active now, so after a switch the answer would land in
    // another space's conversation.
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
        // A trial run whose result is thrown away: only a proposal that fits the plan it was asked
        // about is held for approval. One that does not fit ends the exchange with its rule's
        // message, and its answer is not stored.
        try {
            (void)proposal->apply(snap.base);
        } catch (const AIError &e) {
            return fail(e.message());
        }
        // These three belong together: approve() compares the plan and space kept here with the
        // world before it uses the proposal.
        m_proposal = proposal;
        m_base = snap.base;
        m_proposalSpaceID = snap.space;
    }
    // For a reply read as a proposal only its message is stored, not the JSON; any other reply is
    // stored as it came.
    const QString answer = proposal ? proposal->message : text;
    // An answer is kept even when the conversation list went missing
    // meanwhile: the list is made again rather than the answer dropped.
    const bool saved = m_store.commit([&](World &w) {
        if (!w.conversation)
            w.conversation = QList<ChatLine>();
        w.conversation->append(ChatLine(QStringLiteral("assistant"), answer));
    });
    const QString unsaved = QStringLiteral("Resposta recebida, mas não foi possível guardá-la.");
    if (!saved)
        return fail(unsaved);
    // The chat stays busy until the answer is written, so the next message cannot start before
    // then.
    m_store.whenWritten(this, [this, unsaved](bool written) {
        if (!written)
            return fail(unsaved);
        m_busy = false;
        Q_EMIT changed();
    });
}

void ArchitectChat::Session::approve()
{
    const World &world = m_store.world();
    const Studio current = world.environment();
    // The plan is compared as a whole with the one the AI was shown, so a manual edit since then
    // makes the proposal stale rather than being mixed with it. Having no proposal at all ends the
    // same way.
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
    // The plan and its decision line go in one commit, so neither is recorded without the other.
    const bool saved = m_store.commit([&](World &w) {
        w.studio = next;
        w.decisions.append(decision);
    });
    const auto unsaved = [this] {
        m_error = m_store.error().value_or(QStringLiteral("Erro ao guardar."));
        Q_EMIT changed();
    };
    if (!saved)
        return unsaved();
    // A plan not written brings the proposal back for another try.
    m_store.whenWritten(this, [this, unsaved, proposal = std::exchange(m_proposal, std::nullopt)](bool written) {
        // The proposal was moved into this callback when it was registered, so a second approve()
        // during the write finds none and cannot commit the change twice.
        if (!written) {
            m_proposal = proposal;
            unsaved();
        }
    });
    Q_EMIT changed();
}

void ArchitectChat::Session::discard()
{
    if (!m_proposal)
        return;
    m_proposal.reset();
    Q_EMIT changed();
}

// Only raises the token. m_busy stays set until the pending write or the HTTP callback notices and
// calls fail().
void ArchitectChat::Session::cancel()
{
    if (m_task)
        m_task->cancel();
}

bool ArchitectChat::Session::saveKey(const QString &typed)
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
    // The error text also carries this success message, so the return value, not an empty error(),
    // tells whether the key was saved.
    m_error = QStringLiteral("Chave guardada.");
    Q_EMIT changed();
    return true;
}
