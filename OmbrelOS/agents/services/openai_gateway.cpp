/*
 * Sends one text request to the AI service and turns each kind of ending into an AIOutcome for
 * `done`. generate checks the key and address, lets HttpClient send the request, then maps its
 * result; TextAI builds the body, reads the reply and supplies the messages. The function it
 * returns cancels the request.
 */
#include "agents/services/openai_gateway.h"
#include "core/address.h"
#include "core/error.h"
#include "core/json.h"
#include "platform/ai_key.h"

#include <QTimer>
#include <QCoreApplication>

OpenAIGateway::OpenAIGateway(HttpClient &http, SecretStore &secrets) : m_http(http), m_secrets(secrets) {}

// The environment variable wins unless it is blank. Trailing slashes go because endpoint() adds
// its own: a path of "/v1//" becomes "/v1", then "/v1/responses". An empty result makes generate
// answer with the contact message.
std::optional<QUrl> OpenAIGateway::baseUrl()
{
    QString text = qEnvironmentVariable("OPENAI_BASE_URL").trimmed();
    if (text.isEmpty())
        text = QStringLiteral("https://api.openai.com/v1");
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return Address::peerBase(text);
}

std::optional<QUrl> OpenAIGateway::endpoint()
{
    std::optional<QUrl> base = baseUrl();
    if (!base)
        return std::nullopt;
    base->setPath(base->path() + QStringLiteral("/responses"));
    return base;
}

QString OpenAIGateway::readKey() { return AIKey::read(m_secrets); }

std::function<void()> OpenAIGateway::generate(const AIRequest &request, Done done)
{
    // Every refusal made here still answers later, never from inside this
    // call, so the caller's state is settled before it hears back.
    auto later = [](Done d, AIOutcome o) {
        // The zero timer fires from the event loop after generate has returned. The cancel
        // function given back here does nothing, so the refusal still arrives.
        QTimer::singleShot(0, qApp, [d = std::move(d), o = std::move(o)] { d(o); });
        return [] {};
    };
    if (!TextAI::keySendable(request.key))
        return later(std::move(done), AIOutcome::failure(TextAI::badKeyMessage()));
    const std::optional<QUrl> url = endpoint();
    if (!url)
        return later(std::move(done), AIOutcome::failure(TextAI::contactMessage()));

    HttpRequest http;
    http.method = "POST";
    http.url = *url;
    http.headers = {{"Authorization", "Bearer " + request.key.toUtf8()}, {"Content-Type", "application/json"}};
    http.body = TextAI::requestBody(request);
    http.idleTimeoutMs = idleTimeoutMs;
    http.overallTimeoutMs = overallTimeoutMs;
    http.maxReplyBytes = maxReplyBytes;

    CancelToken token;
    m_http.send(http, token, [done = std::move(done)](const HttpResult &r) {
        using O = HttpResult::Outcome;
        switch (r.outcome) {
        // Has its own outcome, so the caller can tell a stopped request from a failed one.
        case O::cancelled:
            return done(AIOutcome::cancellation());
        // A silent connection is reported like a broken one; only the overall limit has its own
        // message.
        case O::transport:
        case O::idleTimeout:
            return done(AIOutcome::failure(TextAI::contactMessage()));
        case O::overallTimeout:
            return done(AIOutcome::failure(TextAI::tooSlowMessage()));
        case O::tooLarge:
            return done(AIOutcome::failure(TextAI::tooLargeMessage()));
        case O::answered:
            break;
        }
        // readReply judges the status together with the body; a refusal or undecodable reply
        // thrown there becomes a failure carrying its message.
        try {
            return done(AIOutcome::success(TextAI::readReply(r.status, r.body)));
        } catch (const WorkspaceError &e) {
            return done(AIOutcome::failure(e.message()));
        } catch (const json::DecodeError &e) {
            return done(AIOutcome::failure(e.message()));
        }
    });
    return [token]() mutable { token.cancel(); };
}
