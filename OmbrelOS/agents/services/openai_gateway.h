#pragma once
// The AI provider as agent runs reach it: the key from the keyring and one
// request to the Responses endpoint through the HTTP helper.
#include "agents/text_ai.h"
#include "platform/http.h"
#include "platform/secret_store.h"

#include <QUrl>

class OpenAIGateway final : public AIGateway {
public:
    OpenAIGateway(HttpClient &http, SecretStore &secrets);

    // "https://api.openai.com/v1", or OPENAI_BASE_URL when the environment
    // sets it (as the provider's own client libraries allow). Plain http is
    // accepted only for this machine's loopback address; any other address
    // that is not https is refused, so the key never travels in the clear.
    static std::optional<QUrl> baseUrl();
    static std::optional<QUrl> endpoint(); // base + "/responses"

    QString readKey() override;
    std::function<void()> generate(const AIRequest &request, Done done) override;

    // Tests shorten these to see the time-outs and the bound at work.
    int idleTimeoutMs = 60000;
    int overallTimeoutMs = 300000;
    qint64 maxReplyBytes = 4 * 1024 * 1024;

private:
    HttpClient &m_http;
    SecretStore &m_secrets;
};
