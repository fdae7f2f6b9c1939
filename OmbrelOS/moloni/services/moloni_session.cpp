/*
 * Runs the work behind one space's Moloni panel. Connecting, listing companies and fetching
 * invoices each start m_job, whose token goes along with the requests; results reach the screen's
 * state only while the session lives and that token is not cancelled. loadCompanies and fetch go
 * through withCredentials, which renews and stores the tokens first, while connectAccount stores
 * those it was just granted and goes straight on to the company list. fetch merely fills a
 * preview; approve, a separate step, writes it into the world. The signals tell the screen which
 * part to read again.
 */
#include "moloni/services/moloni_session.h"
#include "core/error.h"
#include "finance/book.h"
#include "moloni/moloni_api.h"
#include "moloni/services/moloni_api.h"
#include "moloni/services/moloni_vault.h"
#include "world/store.h"

#include <QPointer>

namespace {

// Overwrites the characters where they lie when nothing else shares them,
// so that the memory given back does not keep them, then lets them go.
void forget(QString &text)
{
    // On a shared string data() would first make a private copy, and the zeros would land there
    // while the original characters stayed in memory.
    if (text.isDetached() && !text.isEmpty()) {
        // Volatile, because the compiler may otherwise drop writes to memory that is given up
        // right after.
        volatile char16_t *c = reinterpret_cast<char16_t *>(text.data());
        for (qsizetype i = 0; i < text.size(); ++i)
            c[i] = 0;
    }
    text = QString();
}

} // namespace

// The year starts as the current one by the given clock, in local time, which is also the last
// entry of years().
MoloniSession::MoloniSession(Store &store, HttpClient *http, SecretStore *secrets, const Clock &clock,
                             const QUuid &spaceID, QObject *parent)
    : QObject(parent), m_store(store), m_http(http), m_secrets(secrets), m_clock(clock), m_spaceID(spaceID),
      m_year(Days::localDate(clock.now()).year())
{
    connect(&m_job, &ConnectorJob::changed, this, &MoloniSession::changed);
    // A connection that ends before its grant answered spends the password too.
    connect(&m_job, &ConnectorJob::ended, this, &MoloniSession::spendPassword);
    // The last import's line follows the world.
    connect(&m_store, &Store::worldChanged, this, &MoloniSession::changed, Qt::QueuedConnection);
}

// Cancelled here in the body, while m_password and the other members still exist for whatever the
// job signals on its way out.
MoloniSession::~MoloniSession() { m_job.cancel(); }

void MoloniSession::open()
{
    m_connected = MoloniVault::load(m_secrets, m_spaceID).has_value();
    // 0 stands for no company, and canFetch refuses it. A remembered id is enough to fetch, but
    // approve also looks it up in m_companies, which open leaves as it is.
    m_selected = finance().companyID.value_or(0);
    Q_EMIT changed();
}

QList<int> MoloniSession::years() const
{
    const int current = Days::localDate(m_clock.now()).year();
    QList<int> out;
    // With 2025 as the current year this gives 2020 to 2025, six entries; with a clock set to 2019
    // the lower bound drops too and the list is just 2019, so it is not empty.
    for (int y = std::min(2020, current); y <= current; ++y)
        out.append(y);
    return out;
}

// Read from the world at each call and not cached, so a change made elsewhere shows at the next
// refresh.
FinanceData MoloniSession::finance() const { return FinanceBook::financial(m_store.world().data(m_spaceID)); }

// The fields are tested as typed, without trimming: one that holds a single space counts as
// filled.
bool MoloniSession::canConnect(const QString &id, const QString &secret, const QString &user,
                               const QString &password) const
{
    return !m_job.busy() && !id.isEmpty() && !secret.isEmpty() && !user.isEmpty() && !password.isEmpty();
}

void MoloniSession::choose(qint64 company)
{
    m_selected = company;
    discardPreview();
}

void MoloniSession::setYear(int year)
{
    m_year = year;
    discardPreview();
}

// A new company or year must end the review, because approve files the rows under m_selected:
// invoices fetched for one company would otherwise be recorded under another's name.
void MoloniSession::discardPreview()
{
    m_preview.clear();
    m_archiveIDs.clear();
    m_loaded = false;
    Q_EMIT previewChanged();
    Q_EMIT changed();
}

// When this returns false the job has already been finished with its message, so the caller has
// nothing left to do but return.
bool MoloniSession::reachable(const CancelToken &job)
{
    if (m_http)
        return true;
    m_job.finish(job, MoloniAPI::contactMessage());
    return false;
}

void MoloniSession::connectAccount(const QString &id, const QString &secret, const QString &user,
                                   const QString &password)
{
    const CancelToken job = m_job.start();
    // Held here only until the grant answers. MoloniAPI::connect copies it
    // into the request and keeps none of it once it has sent it.
    m_password = password;
    if (!reachable(job))
        return;
    // The answer may arrive after the session is gone; the guarded pointer then reads null and the
    // answer is dropped.
    QPointer<MoloniSession> self(this);
    MoloniAPI::connect(*m_http, m_clock, id, secret, user, m_password, job,
                       [self, job](const MoloniResult<MoloniCredentials> &grant) {
                           if (self)
                               self->granted(job, grant);
                       });
}

void MoloniSession::spendPassword()
{
    // Null means already spent. granted calls this first and the job's ended signal may call it
    // again, and the form should be emptied once.
    if (m_password.isNull())
        return;
    // The form lets go of its copy first, so that this one is the last and
    // is overwritten.
    Q_EMIT fill(Field::password, QString());
    forget(m_password);
}

void MoloniSession::granted(const CancelToken &job, const MoloniResult<MoloniCredentials> &grant)
{
    // Sent once, in the grant, and dropped as soon as it answers.
    spendPassword();
    // Cancelled meanwhile: the new tokens are dropped without being stored.
    if (job.isCancelled())
        return;
    if (!grant.value) {
        // A refusal of what was typed answers for the field to mend.
        if (grant.error == MoloniDiagnostics::userRefused())
            return m_job.refuse(job, grant.error, int(Field::password));
        // The field travels as a plain int; MoloniView::refresh compares it with the same enum to
        // find the input to mark.
        if (grant.error == MoloniDiagnostics::clientRefused())
            return m_job.refuse(job, grant.error, int(Field::clientID));
        return m_job.finish(job, grant.error);
    }
    // Stored before the connection is announced, so that m_connected does not become true on a
    // grant the keyring refused.
    try {
        MoloniVault::save(m_secrets, *grant.value, m_spaceID);
    } catch (const WorkspaceError &e) {
        return m_job.finish(job, e.message());
    }
    m_connected = true;
    Q_EMIT fill(Field::secret, QString());
    Q_EMIT changed();
    // The same job goes on, so the panel stays busy until the list arrives. If the listing fails,
    // the account remains connected but not tested.
    listCompanies(job, *grant.value, QStringLiteral("Conta ligada. Escolhe a empresa deste espaço."));
}

// The account's companies; once listed, the connection counts as tested.
void MoloniSession::listCompanies(const CancelToken &job, const MoloniCredentials &credentials, const QString &notice)
{
    QPointer<MoloniSession> self(this);
    MoloniAPI::companies(*m_http, credentials, job,
                         [self, job, notice](const MoloniResult<QList<MoloniCompany>> &r) {
                             if (!self || job.isCancelled())
                                 return;
                             if (!r.value)
                                 return self->m_job.finish(job, r.error);
                             self->m_companies = *r.value;
                             self->m_tested = true;
                             Q_EMIT self->companiesChanged();
                             self->m_job.setNotice(notice);
                             self->m_job.finish(job);
                         });
}

// The stored connection made fresh: renewed when its access token has a
// minute or less left, and stored again either way, before `next` runs.
void MoloniSession::withCredentials(const CancelToken &job, std::function<void(const MoloniCredentials &)> next)
{
    const std::optional<MoloniCredentials> stored = MoloniVault::load(m_secrets, m_spaceID);
    if (!stored)
        return m_job.finish(job, QStringLiteral("Liga primeiro a conta Moloni."));
    if (!reachable(job))
        return;
    // Copied out of the session, so that the callback can store a renewal even when self is null
    // by then.
    SecretStore *secrets = m_secrets;
    const QUuid space = m_spaceID;
    QPointer<MoloniSession> self(this);
    MoloniAPI::valid(*m_http, m_clock, *stored,
                     [secrets, space, self, job, next = std::move(next)](const MoloniResult<MoloniCredentials> &r) {
                         // Kept before anything else, even when the job was
                         // cancelled or the screen closed meanwhile: a
                         // renewal spends the old refresh token.
                         QString error = r.error;
                         if (r.value) {
                             try {
                                 MoloniVault::save(secrets, *r.value, space);
                             } catch (const WorkspaceError &e) {
                                 error = e.message();
                             }
                         }
                         if (!self || job.isCancelled())
                             return;
                         if (!error.isEmpty())
                             return self->m_job.finish(job, error);
                         // Reached only with the session alive and the job not cancelled, which is
                         // why the callers' functions use self without testing it.
                         next(*r.value);
                     });
}

// Serves as the connection test as well: a list that arrives sets m_tested, even if it is empty.
void MoloniSession::loadCompanies()
{
    const CancelToken job = m_job.start();
    QPointer<MoloniSession> self(this);
    withCredentials(job, [self, job](const MoloniCredentials &c) {
        self->listCompanies(job, c, QStringLiteral("Ligação testada. Empresas consultadas com sucesso."));
    });
}

void MoloniSession::fetch()
{
    // Both are fixed at the click. The credentials answer later, and the rows must belong to the
    // choice made now.
    const qint64 company = m_selected;
    const int year = m_year;
    // The old preview goes before the job starts, so a preparation that fails or is cancelled
    // leaves nothing to approve.
    m_loaded = false;
    m_preview.clear();
    m_archiveIDs.clear();
    Q_EMIT previewChanged();
    const CancelToken job = m_job.start();
    QPointer<MoloniSession> self(this);
    withCredentials(job, [self, job, company, year](const MoloniCredentials &c) {
        // With list 0 and 150 read, the line says "Faturas de venda: 150 documentos lidos";
        // another list number gives the supplier wording.
        auto progress = [self, job](const MoloniAPI::Progress &p) {
            if (self)
                self->m_job.report(job, (p.list == 0 ? QStringLiteral("Faturas de venda: ")
                                                     : QStringLiteral("Faturas de fornecedor: "))
                                            + QString::number(p.read) + QStringLiteral(" documentos lidos"));
        };
        MoloniAPI::documents(*self->m_http, c, company, year, job, progress,
                             [self, job](const MoloniResult<MoloniImport> &r) {
                                 if (!self || job.isCancelled())
                                     return;
                                 if (!r.value)
                                     return self->m_job.finish(job, r.error);
                                 self->m_preview = r.value->entries;
                                 self->m_archiveIDs = r.value->archiveIDs;
                                 self->m_loaded = true;
                                 Q_EMIT self->previewChanged();
                                 self->m_job.finish(job);
                             });
    });
}

void MoloniSession::approve()
{
    // Looked up by id because the book needs the name too. A company remembered from the last
    // import is not found until the list has been loaded.
    const MoloniCompany *company = nullptr;
    for (const MoloniCompany &c : m_companies)
        if (c.company_id == m_selected) {
            company = &c;
            break;
        }
    if (!company) {
        m_job.setError(QStringLiteral("Carrega e escolhe a empresa antes de importar."));
        return;
    }
    // Work on copies from here: company points into m_companies and would dangle if that list were
    // replaced.
    const QList<FinanceEntry> preview = m_preview;
    const QStringList archive = m_archiveIDs;
    const MoloniCompany chosen = *company;
    const Instant now = m_clock.now();
    // Entries, archive keys and company go into one commit, so the book's company matches the
    // import that set it.
    const bool ok = m_store.commit([&](World &w) {
        w.editWorkspace(m_spaceID, [&](WorkspaceData &d) {
            FinanceBook::editFinance(d, [&](FinanceData &f) {
                f.importEntries(preview, archive, now);
                f.companyID = chosen.company_id;
                f.companyName = chosen.name;
            });
        });
    });
    // The store's own reason comes first, the general sentence when it gives none. It serves both
    // the refused commit and the failed write.
    const auto refused = [this] { m_job.setError(m_store.error().value_or(QStringLiteral("Não foi possível importar."))); };
    if (!ok) {
        refused();
        return;
    }
    // The preview stays for another try until the import is written.
    m_store.whenWritten(this, [this, refused, count = preview.size()](bool written) {
        if (!written) {
            refused();
            return;
        }
        // The notice below uses count, taken at the click, because the preview is empty by then.
        m_preview.clear();
        m_archiveIDs.clear();
        m_loaded = false;
        Q_EMIT previewChanged();
        // A refusal left by an earlier attempt no longer holds once this one went through.
        m_job.setError(QString());
        m_job.setNotice(QString::number(count)
                        + QStringLiteral(" documentos importados. Consulta Financeiro para confirmar pagamentos."));
    });
}

// Goes back to the form with the Client ID filled in. The keyring item stays, so open would report
// the account as connected again until a new grant replaces it.
void MoloniSession::reauthenticate()
{
    if (const auto stored = MoloniVault::load(m_secrets, m_spaceID))
        Q_EMIT fill(Field::clientID, stored->clientID);
    m_connected = false;
    m_tested = false;
    m_companies.clear();
    m_loaded = false;
    Q_EMIT companiesChanged();
    Q_EMIT changed();
}

void MoloniSession::disconnectAccount()
{
    // If the keyring does not let go of the item, nothing below changes and the session stays
    // connected.
    if (!m_job.attempt([this] { MoloniVault::remove(m_secrets, m_spaceID); }))
        return;
    m_connected = false;
    m_tested = false;
    m_companies.clear();
    m_preview.clear();
    m_archiveIDs.clear();
    m_loaded = false;
    Q_EMIT companiesChanged();
    Q_EMIT previewChanged();
    m_job.setNotice(QStringLiteral("Credenciais removidas. Os registos importados foram preservados."));
}

void MoloniSession::cancel() { m_job.cancel(); }
