#pragma once
// The sheet that connects one space to a Moloni account and imports, after
// review, the closed sales and supplier invoices of one company and one
// year into that space's finance book. It never writes to Moloni: the
// connection lives in the space's keyring item, and only an approval
// changes the world. The connections hub shows it inside its sheet.
#include "moloni/moloni_records.h"
#include "platform/http.h"
#include "ui/services.h"

#include <QUuid>
#include <QWidget>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QVBoxLayout;
class QPushButton;
class QStandardItemModel;

class MoloniView : public QWidget {
    Q_OBJECT
public:
    MoloniView(const Services &services, const QUuid &spaceID, QWidget *parent = nullptr);
    ~MoloniView() override;

    bool busy() const { return m_busy; }

private:
    // The blocks of the panel, top to bottom.
    void buildTitle(QVBoxLayout *stack);
    void buildForm(QVBoxLayout *stack);
    void buildConnected(QVBoxLayout *stack);
    void buildProgress(QVBoxLayout *stack);
    void buildReview(QVBoxLayout *stack);
    QListView *buildRows();
    // A job ends through this once: an empty text for success or silence.
    using Finish = std::function<void(const QString &error)>;
    using Operation = std::function<void(const CancelToken &, Finish)>;

    void start(const Operation &operation);
    void credentials(const CancelToken &job, std::function<void(const MoloniCredentials &)> next, Finish finish);
    void connectAccount();
    void loadCompanies();
    void fetch();
    void approve();
    void reauthenticate();
    void disconnectAccount();
    void cancelJob();
    void discardPreview();
    void refresh();
    void refreshButtons();
    void fillPickers();
    void rebuildPreview();
    FinanceData finance() const;
    HttpClient &http();

    Services m_services;
    QUuid m_spaceID;
    std::unique_ptr<HttpClient> m_ownHttp; // only when the program gave none

    bool m_connected = false;
    bool m_tested = false;
    bool m_busy = false;
    bool m_loaded = false;
    QList<MoloniCompany> m_companies;
    qint64 m_selected = 0;
    int m_year = 0;
    QList<FinanceEntry> m_preview;
    QStringList m_archiveIDs;
    QString m_error;
    QString m_notice;
    QString m_progressText;
    CancelToken m_job;
    bool m_hasJob = false;

    QLabel *m_status, *m_lastImport, *m_errorLabel, *m_noticeLabel, *m_progressLabel;
    QLabel *m_reviewTitle, *m_archiveNote;
    QWidget *m_form, *m_connectedBox, *m_progress, *m_review;
    QLineEdit *m_clientID, *m_secret, *m_user, *m_password;
    QPushButton *m_connect, *m_test, *m_reauth, *m_disconnect, *m_fetch, *m_approve;
    QComboBox *m_company, *m_yearPicker;
    QListView *m_list;
    QStandardItemModel *m_rows;
};
