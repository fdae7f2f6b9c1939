#pragma once
// The Moloni connection of one space, apart from its screen: the password
// grant that makes the connection (kept in the keyring), the company list,
// the preparation of one company's invoices of one year, their approved
// import into the space's finance book, and the removal of the connection.
// It never writes to Moloni. It serves the space it was given, active or
// not. The screen shows this state and forwards the user's clicks.
//
// Secrets stay only as long as a job needs them: the user's password is
// held until the grant answers and is then overwritten and dropped (the
// form lets it go at that moment too); the tokens are read from the
// keyring for each job and live no longer than it.
#include "finance/finance.h"
#include "jobs/connector_job.h"
#include "moloni/moloni_api.h"

#include <QObject>
#include <QUuid>
#include <functional>

class HttpClient;
class SecretStore;
class Store;

class MoloniSession final : public QObject {
    Q_OBJECT
public:
    // The form's fields the session fills in.
    enum class Field { clientID, secret, password };

    // `http` and `secrets` may be null (a program without them).
    MoloniSession(Store &store, HttpClient *http, SecretStore *secrets, const Clock &clock, const QUuid &spaceID,
                  QObject *parent = nullptr);
    ~MoloniSession() override; // cancels the job under way

    // Shown: a readable keyring item means connected; the company of the
    // last import is chosen again, though the list itself is not fetched.
    void open();

    const ConnectorJob &job() const { return m_job; }
    bool connected() const { return m_connected; }
    bool tested() const { return m_tested; }
    const QList<MoloniCompany> &companies() const { return m_companies; }
    qint64 selected() const { return m_selected; }
    int year() const { return m_year; }
    // The years one may import: from 2020 (or this year, if earlier) to this year.
    QList<int> years() const;
    // A preparation is under review.
    bool loaded() const { return m_loaded; }
    const QList<FinanceEntry> &preview() const { return m_preview; }
    const QStringList &archiveIDs() const { return m_archiveIDs; }
    // The space's finance book (the company and time of the last import).
    FinanceData finance() const;

    bool canConnect(const QString &id, const QString &secret, const QString &user, const QString &password) const;
    bool canFetch() const { return !m_job.busy() && m_selected != 0; }
    bool canApprove() const { return !m_job.busy() && !(m_preview.isEmpty() && m_archiveIDs.isEmpty()); }

    // A company or year chosen: a preview of another one is discarded.
    void choose(qint64 company);
    void setYear(int year);

    // "Ligar ao Moloni": the four fields as typed.
    void connectAccount(const QString &id, const QString &secret, const QString &user, const QString &password);
    // "Testar ligação / carregar empresas".
    void loadCompanies();
    // "Preparar importação".
    void fetch();
    // "Aprovar importação neste espaço".
    void approve();
    void reauthenticate();
    void disconnectAccount();
    void cancel();

Q_SIGNALS:
    void changed();
    void previewChanged();
    void companiesChanged();
    // The form's `field` shows `text` now.
    void fill(MoloniSession::Field field, const QString &text);

private:
    bool reachable(const CancelToken &job);
    void granted(const CancelToken &job, const MoloniResult<MoloniCredentials> &grant);
    void spendPassword();
    void listCompanies(const CancelToken &job, const MoloniCredentials &credentials, const QString &notice);
    void withCredentials(const CancelToken &job, std::function<void(const MoloniCredentials &)> next);
    void discardPreview();

    Store &m_store;
    HttpClient *m_http;
    SecretStore *m_secrets;
    const Clock &m_clock;
    QUuid m_spaceID;
    ConnectorJob m_job;
    QString m_password; // only while the grant is under way

    bool m_connected = false;
    bool m_tested = false;
    bool m_loaded = false;
    QList<MoloniCompany> m_companies;
    qint64 m_selected = 0;
    int m_year = 0;
    QList<FinanceEntry> m_preview;
    QStringList m_archiveIDs;
};
