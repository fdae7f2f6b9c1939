#pragma once
// The screen of the Shopify connector of one space: the shop and an Admin
// API token, tested by reading the shop's newest orders before the
// connection is kept in the keyring; the orders read, for review; and their
// import into the space's register. Its session (ShopifySession) does all
// of that; the screen shows it and forwards the clicks. The connections
// hub shows it inside its sheet.
#include "ui/services.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class ShopifySession;

class ShopifyView : public QWidget {
    Q_OBJECT
public:
    ShopifyView(const Services &services, const QUuid &spaceID, QWidget *parent = nullptr);
    ~ShopifyView() override;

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
    // Where the keyboard goes as the panel shows its new state.
    QWidget *keyboardTarget(bool busy, bool saved) const;
    void rebuildPreview();

    ShopifySession *m_session;

    QLabel *m_status, *m_shopName, *m_errorLabel, *m_messageLabel, *m_lastImport, *m_progressLabel, *m_reviewTitle;
    QWidget *m_form, *m_connected, *m_progress, *m_review;
    QLineEdit *m_shop, *m_token;
    QPushButton *m_test, *m_update = nullptr, *m_import = nullptr, *m_cancel = nullptr;
    QVBoxLayout *m_rows;
    // The button the user last pressed: the keyboard comes back to it as
    // the job it started ends.
    QPointer<QWidget> m_pressed;
    bool m_wasBusy = false;
    QString m_said; // the outcome said last, not said again at each redraw
};
