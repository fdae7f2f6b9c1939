#pragma once
// The Architect chat of the active space: sending one message with the
// recent conversation and the plan to the AI provider, storing the answer,
// holding the office change it proposes, and committing that change only
// when the user approves it. The chat sheet draws this state and calls in.
#include "architect/ai_proposal.h"
#include "architect/architect_chat.h"
#include "platform/http.h"

#include <QObject>

class Preferences;
class SecretStore;
class Store;

namespace ArchitectChat {

class Session final : public QObject {
    Q_OBJECT
public:
    // The model name is the setting the agents' runs share, read from
    // `preferences` when used; without them there is no model to ask.
    Session(Store &store, HttpClient &http, SecretStore &secrets, Preferences *preferences,
            QObject *parent = nullptr);
    ~Session() override; // cancels the running request

    static constexpr int timeoutMs = 90000;

    QString model() const;
    void setModel(const QString &name);
    bool connection() const { return m_connection; }
    void setConnection(bool open);
    const QString &input() const { return m_input; }
    void setInput(const QString &text);
    bool busy() const { return m_busy; }
    const QString &error() const { return m_error; }
    const std::optional<AIProposal> &proposal() const { return m_proposal; }
    // Whether "Enviar" can do anything now.
    bool canSend() const;

    void send();
    void approve();
    void discard();   // drops the held proposal only
    void cancel();    // asks the running request to stop
    // Trims and stores the key; true when it was saved (the field empties).
    bool saveKey(const QString &typed);

Q_SIGNALS:
    void changed();

private:
    struct Snapshot {
        Studio base;
        std::optional<QUuid> space;
    };
    // Sends `body`, the request made when the message was taken, once it
    // is stored.
    void ask(const CancelToken &token, const QString &key, const Snapshot &snap, const QByteArray &body);
    void finish(const Snapshot &snap, const HttpResult &result);
    void fail(const QString &text);

    Store &m_store;
    HttpClient &m_http;
    SecretStore &m_secrets;
    Preferences *m_preferences;
    bool m_connection = false;
    QString m_input;
    bool m_busy = false;
    QString m_error;
    std::optional<AIProposal> m_proposal;
    std::optional<Studio> m_base;
    std::optional<QUuid> m_proposalSpaceID;
    std::optional<CancelToken> m_task;
};

} // namespace ArchitectChat
