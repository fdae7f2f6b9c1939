#pragma once
// The screen that connects one space to an IMAP mailbox: a form for the
// server, user and application password, tested by reading the newest
// INBOX headers before the account is kept in the keyring; then the
// headers for review, each of which the user may register as an inbox
// request of the space. It serves the space it was given, active or not.
// The connections hub shows it inside its sheet.
#include "mail/mail_account.h"
#include "ui/services.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

class IMAPReader;
class ImapSocket;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class MailView : public QWidget {
    Q_OBJECT
public:
    using SocketFactory = std::function<std::unique_ptr<ImapSocket>()>;

    // `sockets` makes each check's connection (default: the real one).
    MailView(const Services &services, const QUuid &spaceID, QWidget *parent = nullptr, SocketFactory sockets = {});
    ~MailView() override;

    // How long one check may take (45 seconds unless a test shortens it).
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    bool busy() const { return m_busy; }

private:
    // The blocks of the panel, top to bottom.
    void buildTitle(QVBoxLayout *stack);
    void buildForm(QVBoxLayout *stack);
    void buildConnected(QVBoxLayout *stack);
    void buildProgress(QVBoxLayout *stack);
    void buildReview(QVBoxLayout *stack);
    void fetch(bool isNew);
    void finish(bool isNew, const MailAccount &account, const QList<MailHeader> &headers, const QString &error,
                bool cancelled);
    void add(const MailHeader &header);
    void disconnectAccount();
    void cancelJob();
    void refresh();
    void refreshButtons();
    void rebuildPreview();

    Services m_services;
    QUuid m_spaceID;
    SocketFactory m_sockets;
    int m_timeLimitMs;

    bool m_saved = false;
    bool m_busy = false;
    QString m_error;
    QList<MailHeader> m_preview;
    std::shared_ptr<IMAPReader> m_job;

    QLabel *m_status, *m_lastCheck, *m_errorLabel;
    QWidget *m_form, *m_connected, *m_progress, *m_review;
    QLineEdit *m_host, *m_user, *m_password;
    QPushButton *m_test;
    QVBoxLayout *m_rows;
};
