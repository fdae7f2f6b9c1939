#pragma once
// The application-wide controller of the agents' AI runs: at most one run in
// flight in the whole application. One instance, made at start-up after the
// store and handed to the views.
#include <QObject>
#include <QUuid>
#include <optional>

class AgentRunner final : public QObject {
    Q_OBJECT
public:
    explicit AgentRunner(QObject *parent = nullptr);

    // The run in flight, absent when none is.
    const std::optional<QUuid> &activeID() const { return m_activeID; }

Q_SIGNALS:
    void activeChanged();

private:
    std::optional<QUuid> m_activeID;
};
