#pragma once
// The wire format of an agent run at the AI provider's Responses endpoint:
// the request body the program sends and the reading of the reply. The
// transport itself lives behind AIGateway, so a run can be tested with a
// gateway of the test's own and the real one can sit with the desktop's
// network and keyring.
#include "agents/run.h"

#include <functional>

struct AIRequest {
    QString model;
    QString key;
    QString instructions;
    QString input;
};

// How one request ended: a result, a message for the user, or a cancellation
// asked by the caller (which is not a failure of the request).
struct AIOutcome {
    std::optional<AIResult> result;
    QString error;
    bool cancelled = false;

    static AIOutcome success(AIResult r) { return {std::move(r), {}, false}; }
    static AIOutcome failure(QString message) { return {std::nullopt, std::move(message), false}; }
    static AIOutcome cancellation() { return {std::nullopt, {}, true}; }
};

class AIGateway {
public:
    using Done = std::function<void(const AIOutcome &)>;
    virtual ~AIGateway() = default;
    // The stored key, or the empty text when none can be read.
    virtual QString readKey() = 0;
    // Starts one request and returns at once; `done` is called exactly once,
    // later, on the main thread. The returned function asks the request to
    // stop; after that `done` reports a cancellation unless the reply had
    // already been delivered.
    virtual std::function<void()> generate(const AIRequest &request, Done done) = 0;
};

namespace TextAI {
inline constexpr int maxOutputTokens = 2500;

QString contactMessage();    // transport failure or inactivity
QString invalidReplyMessage();
QString tooLargeMessage();   // the reply passed the size bound
QString tooSlowMessage();    // the reply did not end within the overall time
QString badKeyMessage();     // a key that cannot go into a header

// A key can be sent only when it holds no control character (a line break
// in it would add headers of its own to the request) and is not empty.
bool keySendable(const QString &key);

// {"model":…,"instructions":…,"input":…,"store":false,"max_output_tokens":2500},
// compact, through the program's one JSON writer.
QByteArray requestBody(const AIRequest &request);

// Turns a finished HTTP exchange into a result. Throws WorkspaceError with
// the message for the user, or json::DecodeError when a 2xx body is not JSON.
AIResult readReply(int status, const QByteArray &body);
} // namespace TextAI
