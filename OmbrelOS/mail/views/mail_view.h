#pragma once
// The screen that connects one space to an IMAP mailbox: a form for the
// server, user and application password, tested by reading the newest
// INBOX headers before the account is kept in the keyring; then the
// headers for review, each of which the user may register as an inbox
// request of the space. Its session (MailSession) does all of that; the
// screen shows it and forwards the clicks. The connections hub shows it
// inside its sheet.
#include "ui/services.h"

#include <QUuid>
#include <QPointer>
#include <QWidget>

class MailSession;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class MailView : public QWidget {
    Q_OBJECT
public:
    // Each check's connection comes from the services' IMAP socket factory.
    MailView(const Services &services, const QUuid &spaceID, QWidget *parent = nullptr);
    ~MailView() override;

    // How long one check may take (45 seconds unless a test shortens it).
    void setTimeLimit(int milliseconds);
    bool busy() const;

private:
    // The blocks of the panel, top to bottom.
    void buildTitle(QVBoxLayout *stack);
    void buildForm(QVBoxLayout *stack);
    void buildConnected(QVBoxLayout *stack);
    void buildProgress(QVBoxLayout *stack);
    void buildReview(QVBoxLayout *stack);
    void refresh();
    void refreshButtons();
    void rebuildPreview();

    MailSession *m_session;

    QLabel *m_status, *m_lastCheck, *m_errorLabel;
    QWidget *m_form, *m_connected, *m_progress, *m_review;
    QLineEdit *m_host, *m_user, *m_password;
    QPushButton *m_test, *m_check = nullptr, *m_cancel = nullptr;
    QVBoxLayout *m_rows;
    // The button the user last pressed: the keyboard comes back to it.
    QPointer<QWidget> m_pressed;
    bool m_wasBusy = false;
    QString m_said; // the outcome said last, not said again at each redraw
    bool stays(const QWidget *button) const;
    QWidget *keyboardTarget(bool busy) const;
    void track(QPushButton *button);
};
