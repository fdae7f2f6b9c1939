#pragma once
// Logout, shutdown and Ctrl-C end the program as closing its window does.
// SIGTERM, SIGINT and SIGHUP only write their number into a pipe (the one
// thing a signal handler may safely do); the pipe is read on the event
// loop, which then ends. A commit under way therefore finishes first, and
// the program ends through its normal way out, which gives back the lock
// and the socket.
#include <QObject>

class QSocketNotifier;

class EndSignals final : public QObject {
    Q_OBJECT
public:
    // Installs the handlers (once per process; they stay until it ends).
    explicit EndSignals(QObject *parent = nullptr);
    ~EndSignals() override;

Q_SIGNALS:
    void received(int signal);

private:
    void read();

    QSocketNotifier *m_notifier = nullptr;
};
