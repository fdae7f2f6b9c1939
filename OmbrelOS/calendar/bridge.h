#pragma once
// The bridge to the user's calendars: one instance, made at start-up after
// the store and the agent runner and handed to the views. It starts
// unconnected, with nothing fetched.
#include "core/instant.h"

#include <QObject>
#include <QString>
#include <optional>

class CalendarBridge final : public QObject {
    Q_OBJECT
public:
    explicit CalendarBridge(QObject *parent = nullptr);

    // The one-line state shown by the calendar screens.
    const QString &status() const { return m_status; }
    // When the last refresh with access ran; absent before the first.
    const std::optional<Instant> &updated() const { return m_updated; }
    // True while a connection waits for the user's answer.
    bool busy() const { return m_busy; }

    static QString unconnectedStatus(); // "Calendário do Mac por ligar"

Q_SIGNALS:
    void changed();

private:
    QString m_status;
    std::optional<Instant> m_updated;
    bool m_busy = false;
};
