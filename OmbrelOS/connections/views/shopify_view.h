#pragma once
// The Shopify connector of one space: the shop and an Admin API token,
// tested by reading the shop's newest orders before the connection is kept
// in the keyring; the orders read, for review; and their import into the
// space's register, merged by the shop's order id. It serves the space it
// was given, active or not. The connections hub shows it inside its sheet.
#include "connections/orders.h"
#include "platform/http.h"
#include "ui/services.h"

#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

class ShopifyView : public QWidget {
    Q_OBJECT
public:
    ShopifyView(const Services &services, const QUuid &spaceID, QWidget *parent = nullptr);
    ~ShopifyView() override;

    bool busy() const { return m_busy; }

private:
    // The blocks of the panel, top to bottom.
    void buildTitle(QVBoxLayout *stack);
    void buildForm(QVBoxLayout *stack);
    void buildConnected(QVBoxLayout *stack);
    void buildProgress(QVBoxLayout *stack);
    void buildReview(QVBoxLayout *stack);
    void fetch(bool isNew);
    void importPreview();
    void disconnectShop();
    void cancelJob();
    void refresh();
    void refreshButtons();
    void rebuildPreview();

    Services m_services;
    QUuid m_spaceID;

    bool m_saved = false;
    bool m_busy = false;
    QString m_error;
    QString m_message;
    QString m_progressText;
    QList<LocalOrder> m_preview;
    std::optional<CancelToken> m_job;

    QLabel *m_status, *m_shopName, *m_errorLabel, *m_messageLabel, *m_lastImport, *m_progressLabel, *m_reviewTitle;
    QWidget *m_form, *m_connected, *m_progress, *m_review;
    QLineEdit *m_shop, *m_token;
    QPushButton *m_test;
    QVBoxLayout *m_rows;
};
