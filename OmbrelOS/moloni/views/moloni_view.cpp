#include "moloni/views/moloni_view.h"
#include "finance/book.h"
#include "finance/money.h"
#include "moloni/services/moloni_api.h"
#include "moloni/services/moloni_vault.h"
#include "platform/qt_http_client.h"
#include "ui/connector_panel.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

const QString noConnectionText = QStringLiteral("Liga primeiro a conta Moloni.");

enum Role { entityRole = Qt::UserRole + 1, kindRole, amountRole };

QLabel *note(const QString &text) { return ConnectorPanel::lead(text, Kit::TextStyle::caption); }

// One preview row, drawn only when it scrolls into view: the title over the
// counterparty on the left, the kind and the amount on the right.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, QFontMetrics(Kit::font(Kit::TextStyle::body)).height()
                              + QFontMetrics(Kit::font(Kit::TextStyle::caption)).height() + 10);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        p->save();
        const QRect r = option.rect.adjusted(2, 4, -8, -4);
        const QFont body = Kit::font(Kit::TextStyle::body);
        const QFont caption = Kit::font(Kit::TextStyle::caption);
        const QString right = index.data(kindRole).toString() + QStringLiteral("   ") + index.data(amountRole).toString();
        p->setFont(body);
        const int rightWidth = QFontMetrics(body).horizontalAdvance(right) + 4;
        const QRect left(r.left(), r.top(), r.width() - rightWidth - 12, r.height());
        p->setPen(Kit::color(Kit::Color::text));
        const int lineH = QFontMetrics(body).height();
        p->drawText(QRect(left.left(), left.top(), left.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(body).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, left.width()));
        p->drawText(QRect(r.right() - rightWidth, r.top(), rightWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter, right);
        p->setFont(caption);
        p->setPen(Kit::color(Kit::Color::secondary));
        p->drawText(QRect(left.left(), left.top() + lineH, left.width(), r.height() - lineH), Qt::AlignLeft | Qt::AlignTop,
                    QFontMetrics(caption).elidedText(index.data(entityRole).toString(), Qt::ElideRight, left.width()));
        p->restore();
    }
};

} // namespace

MoloniView::MoloniView(const Services &services, const QUuid &spaceID, QWidget *parent)
    : QWidget(parent), m_services(services), m_spaceID(spaceID)
{
    setObjectName(QStringLiteral("moloniView"));
    ConnectorPanel::paintSurface(this);
    m_year = Days::localDate(m_services.clock.now()).year();
    QVBoxLayout *stack = ConnectorPanel::column(this, 20, 16);

    buildTitle(stack);
    buildForm(stack);
    buildConnected(stack);
    buildProgress(stack);
    buildReview(stack);

    // The last import's line follows the world.
    connect(&m_services.store, &Store::worldChanged, this, [this] { QTimer::singleShot(0, this, &MoloniView::refresh); },
            Qt::QueuedConnection);

    // Shown: a readable keyring item means connected; the company of the
    // last import is chosen again, though the list itself is not fetched.
    m_connected = MoloniVault::load(m_services.secrets, m_spaceID).has_value();
    m_selected = finance().companyID.value_or(0);
    fillPickers();
    refresh();
}

// The connector's name and state, what it reads, and where to learn how to
// turn the API on.
void MoloniView::buildTitle(QVBoxLayout *stack)
{
    m_status = Kit::plainLabel(QString());
    m_status->setObjectName(QStringLiteral("moloniStatus"));
    stack->addLayout(ConnectorPanel::titleRow(QStringLiteral("doc.text"), QStringLiteral("Moloni"), m_status));
    stack->addWidget(ConnectorPanel::lead(
        QStringLiteral("Ligação independente deste espaço · consulta de empresas e faturas de venda e fornecedores. A "
                       "Teravin não emite nem altera documentos no Moloni."),
        Kit::TextStyle::callout));
    stack->addWidget(ConnectorPanel::helpLink(QStringLiteral("Como ativar a API e obter Developer ID e Client Secret"),
                                              QStringLiteral("moloniHelp"), MoloniAPI::helpPage()),
                     0, Qt::AlignLeft);
}

// Not connected: the credential form.
void MoloniView::buildForm(QVBoxLayout *stack)
{
    auto *form = new QVBoxLayout;
    form->setSpacing(8);
    m_clientID = ConnectorPanel::field(QStringLiteral("Developer ID / Client ID"), QStringLiteral("moloniClientID"));
    m_secret = ConnectorPanel::field(QStringLiteral("Client Secret"), QStringLiteral("moloniSecret"), true);
    m_user = ConnectorPanel::field(QStringLiteral("Utilizador Moloni"), QStringLiteral("moloniUser"));
    m_password = ConnectorPanel::field(QStringLiteral("Palavra-passe Moloni"), QStringLiteral("moloniPassword"), true);
    for (QLineEdit *e : {m_clientID, m_secret, m_user, m_password}) {
        form->addWidget(e);
        connect(e, &QLineEdit::textChanged, this, &MoloniView::refreshButtons);
    }
    form->addWidget(note(QStringLiteral("As credenciais são enviadas apenas ao Moloni. Tokens e segredo ficam no "
                                        "porta-chaves do sistema; a palavra-passe não é guardada.")));
    form->addWidget(note(QStringLiteral("A API tem de estar ativa na conta Moloni. As credenciais da API são diferentes "
                                        "da chave OpenAI.")));
    m_connect = Kit::button(QStringLiteral("Ligar ao Moloni"), QStringLiteral("moloniConnect"));
    form->addWidget(m_connect, 0, Qt::AlignLeft);
    connect(m_connect, &QPushButton::clicked, this, &MoloniView::connectAccount);
    m_form = ConnectorPanel::block(form);
    stack->addWidget(m_form);
}

// Connected: test, choose the company and the year, prepare the import.
void MoloniView::buildConnected(QVBoxLayout *stack)
{
    auto *connected = new QVBoxLayout;
    connected->setSpacing(10);
    m_test = Kit::button(QStringLiteral("Testar ligação / carregar empresas"), QStringLiteral("moloniTest"));
    m_reauth = Kit::button(QStringLiteral("Reautenticar"), QStringLiteral("moloniReauth"));
    m_disconnect = Kit::button(QStringLiteral("Desligar"), QStringLiteral("moloniDisconnect"));
    connected->addLayout(ConnectorPanel::actionRow({m_test, m_reauth, m_disconnect}));
    connect(m_test, &QPushButton::clicked, this, &MoloniView::loadCompanies);
    connect(m_reauth, &QPushButton::clicked, this, &MoloniView::reauthenticate);
    connect(m_disconnect, &QPushButton::clicked, this, &MoloniView::disconnectAccount);

    m_company = Kit::name(new QComboBox, QStringLiteral("moloniCompany"), QStringLiteral("Empresa"));
    auto *companyRow = new QHBoxLayout;
    auto *companyLabel = Kit::plainLabel(QStringLiteral("Empresa"));
    companyLabel->setObjectName(QStringLiteral("moloniCompanyLabel"));
    companyRow->addWidget(companyLabel);
    companyRow->addWidget(m_company, 1);
    connected->addLayout(companyRow);
    connect(m_company, &QComboBox::activated, this, [this](int) {
        m_selected = m_company->currentData().toLongLong();
        discardPreview();
    });
    m_company->setProperty("label", QVariant::fromValue<QObject *>(companyLabel));

    m_lastImport = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_lastImport->setObjectName(QStringLiteral("moloniLastImport"));
    connected->addWidget(m_lastImport);

    auto *yearRow = new QHBoxLayout;
    yearRow->addWidget(Kit::plainLabel(QStringLiteral("Ano de emissão")));
    m_yearPicker = Kit::name(new QComboBox, QStringLiteral("moloniYear"), QStringLiteral("Ano de emissão"));
    m_yearPicker->setFixedWidth(190);
    yearRow->addWidget(m_yearPicker);
    m_fetch = Kit::button(QStringLiteral("Preparar importação"), QStringLiteral("moloniFetch"));
    yearRow->addWidget(m_fetch);
    yearRow->addStretch();
    connected->addLayout(yearRow);
    connect(m_yearPicker, &QComboBox::activated, this, [this](int) {
        m_year = m_yearPicker->currentData().toInt();
        discardPreview();
    });
    connect(m_fetch, &QPushButton::clicked, this, &MoloniView::fetch);
    m_connectedBox = ConnectorPanel::block(connected);
    stack->addWidget(m_connectedBox);
}

// A job under way and a way to stop it; what went wrong or went well.
void MoloniView::buildProgress(QVBoxLayout *stack)
{
    m_progressLabel = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_progressLabel->setObjectName(QStringLiteral("moloniProgress"));
    QPushButton *cancel = Kit::button(QStringLiteral("Cancelar"), QStringLiteral("moloniCancel"));
    m_progress = ConnectorPanel::progressRow(QStringLiteral("A consultar o Moloni…"), m_progressLabel, cancel);
    stack->addWidget(m_progress);
    connect(cancel, &QPushButton::clicked, this, &MoloniView::cancelJob);

    m_errorLabel = ConnectorPanel::messageLine(QStringLiteral("moloniError"), Kit::Color::red);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stack->addWidget(m_errorLabel);
    m_noticeLabel = ConnectorPanel::messageLine(QStringLiteral("moloniNotice"), Kit::Color::green);
    stack->addWidget(m_noticeLabel);
}

// The prepared import, for review.
void MoloniView::buildReview(QVBoxLayout *stack)
{
    m_review = new QWidget;
    m_review->setObjectName(QStringLiteral("moloniReview"));
    auto *review = new QVBoxLayout(m_review);
    review->setContentsMargins(0, 0, 0, 0);
    review->setSpacing(10);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    review->addWidget(divider);
    m_reviewTitle = Kit::plainLabel(QString(), Kit::TextStyle::headline);
    m_reviewTitle->setObjectName(QStringLiteral("moloniReviewTitle"));
    review->addWidget(m_reviewTitle);
    review->addWidget(note(QStringLiteral(
        "Todos os pagamentos entram como Por confirmar. Rascunhos e anulados são excluídos. Reimportar atualiza pelo "
        "identificador Moloni e preserva a reconciliação local. Esta importação não inclui notas de crédito, "
        "faturas-recibo ou recibos e não substitui o relatório contabilístico Moloni.")));
    m_archiveNote = Kit::plainLabel(QString(), Kit::TextStyle::caption);
    m_archiveNote->setObjectName(QStringLiteral("moloniArchiveNote"));
    m_archiveNote->setWordWrap(true);
    Kit::setTextColor(m_archiveNote, Kit::Color::orange);
    review->addWidget(m_archiveNote);
    review->addWidget(buildRows());
    m_approve = Kit::button(QStringLiteral("Aprovar importação neste espaço"), QStringLiteral("moloniApprove"));
    Kit::setProminent(m_approve);
    review->addWidget(m_approve, 0, Qt::AlignLeft);
    connect(m_approve, &QPushButton::clicked, this, &MoloniView::approve);
    stack->addWidget(m_review);
}

// The rows to import, each drawn only when it scrolls into view.
QListView *MoloniView::buildRows()
{
    m_rows = new QStandardItemModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("moloniRows"));
    m_list->setModel(m_rows);
    m_list->setItemDelegate(new RowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(4); // 8 between rows
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    return m_list;
}

MoloniView::~MoloniView()
{
    if (m_hasJob)
        m_job.cancel();
}

HttpClient &MoloniView::http()
{
    if (m_services.http)
        return *m_services.http;
    if (!m_ownHttp)
        m_ownHttp = std::make_unique<QtHttpClient>();
    return *m_ownHttp;
}

FinanceData MoloniView::finance() const
{
    return FinanceBook::financial(m_services.store.world().data(m_spaceID));
}

void MoloniView::start(const Operation &operation)
{
    if (m_hasJob)
        m_job.cancel();
    m_job = CancelToken();
    m_hasJob = true;
    m_busy = true;
    m_error.clear();
    m_notice.clear();
    m_progressText.clear();
    refresh();
    const CancelToken job = m_job;
    QPointer<MoloniView> self(this);
    operation(job, [self, job](const QString &error) {
        // A cancelled job ends without a word; the screen was already
        // released when it was cancelled.
        if (!self || job.isCancelled())
            return;
        if (!error.isEmpty())
            self->m_error = error;
        self->m_busy = false;
        self->refresh();
    });
}

void MoloniView::credentials(const CancelToken &job, std::function<void(const MoloniCredentials &)> next, Finish finish)
{
    const std::optional<MoloniCredentials> stored = MoloniVault::load(m_services.secrets, m_spaceID);
    if (!stored)
        return finish(noConnectionText);
    SecretStore *secrets = m_services.secrets;
    const QUuid space = m_spaceID;
    MoloniAPI::valid(http(), m_services.clock, *stored,
                     [secrets, space, job, next = std::move(next), finish](const MoloniResult<MoloniCredentials> &r) {
                         if (!r.value)
                             return finish(r.error);
                         // Kept before anything else, even when the job was
                         // cancelled or the sheet closed meanwhile: a renewal
                         // spends the old refresh token.
                         try {
                             MoloniVault::save(secrets, *r.value, space);
                         } catch (const WorkspaceError &e) {
                             return finish(e.message());
                         }
                         if (job.isCancelled())
                             return finish({});
                         next(*r.value);
                     });
}

void MoloniView::connectAccount()
{
    const QString id = m_clientID->text(), secret = m_secret->text(), user = m_user->text(),
                  password = m_password->text();
    QPointer<MoloniView> self(this);
    start([this, self, id, secret, user, password](const CancelToken &job, Finish finish) {
        // However the job ends, the password goes: it is sent once, in the grant.
        Finish done = [self, finish](const QString &error) {
            if (self)
                self->m_password->clear();
            finish(error);
        };
        MoloniAPI::connect(http(), m_services.clock, id, secret, user, password, job,
                           [self, job, done](const MoloniResult<MoloniCredentials> &r) {
                               if (!self || job.isCancelled())
                                   return done({});
                               if (!r.value)
                                   return done(r.error);
                               try {
                                   MoloniVault::save(self->m_services.secrets, *r.value, self->m_spaceID);
                               } catch (const WorkspaceError &e) {
                                   return done(e.message());
                               }
                               self->m_connected = true;
                               self->m_secret->clear();
                               self->refresh();
                               MoloniAPI::companies(self->http(), *r.value, job,
                                                    [self, job, done](const MoloniResult<QList<MoloniCompany>> &c) {
                                                        if (!self || job.isCancelled())
                                                            return done({});
                                                        if (!c.value)
                                                            return done(c.error);
                                                        self->m_companies = *c.value;
                                                        self->m_tested = true;
                                                        self->m_notice = QStringLiteral(
                                                            "Conta ligada. Escolhe a empresa deste espaço.");
                                                        self->fillPickers();
                                                        done({});
                                                    });
                           });
    });
}

void MoloniView::loadCompanies()
{
    QPointer<MoloniView> self(this);
    start([this, self](const CancelToken &job, Finish finish) {
        credentials(
            job,
            [self, job, finish](const MoloniCredentials &c) {
                if (!self)
                    return finish({});
                MoloniAPI::companies(self->http(), c, job,
                                     [self, job, finish](const MoloniResult<QList<MoloniCompany>> &r) {
                                         if (!self || job.isCancelled())
                                             return finish({});
                                         if (!r.value)
                                             return finish(r.error);
                                         self->m_companies = *r.value;
                                         self->m_tested = true;
                                         self->m_notice =
                                             QStringLiteral("Ligação testada. Empresas consultadas com sucesso.");
                                         self->fillPickers();
                                         finish({});
                                     });
            },
            finish);
    });
}

void MoloniView::fetch()
{
    const qint64 company = m_selected;
    const int year = m_year;
    m_loaded = false;
    m_preview.clear();
    m_archiveIDs.clear();
    QPointer<MoloniView> self(this);
    start([this, self, company, year](const CancelToken &job, Finish finish) {
        credentials(
            job,
            [self, job, finish, company, year](const MoloniCredentials &c) {
                if (!self)
                    return finish({});
                auto progress = [self, job](const MoloniAPI::Progress &p) {
                    if (!self || job.isCancelled())
                        return;
                    self->m_progressText = (p.list == 0 ? QStringLiteral("Faturas de venda: ")
                                                        : QStringLiteral("Faturas de fornecedor: "))
                                           + QString::number(p.read) + QStringLiteral(" documentos lidos");
                    self->m_progressLabel->setText(self->m_progressText);
                };
                MoloniAPI::documents(self->http(), c, company, year, job, progress,
                                     [self, job, finish](const MoloniResult<MoloniImport> &r) {
                                         if (!self || job.isCancelled() || r.stopped)
                                             return finish({});
                                         if (!r.value)
                                             return finish(r.error);
                                         self->m_preview = r.value->entries;
                                         self->m_archiveIDs = r.value->archiveIDs;
                                         self->m_loaded = true;
                                         self->rebuildPreview();
                                         finish({});
                                     });
            },
            finish);
    });
}

void MoloniView::approve()
{
    const MoloniCompany *company = nullptr;
    for (const MoloniCompany &c : m_companies)
        if (c.company_id == m_selected) {
            company = &c;
            break;
        }
    if (!company) {
        m_error = QStringLiteral("Carrega e escolhe a empresa antes de importar.");
        refresh();
        return;
    }
    const QList<FinanceEntry> preview = m_preview;
    const QStringList archive = m_archiveIDs;
    const MoloniCompany chosen = *company;
    const Instant now = m_services.clock.now();
    const bool ok = m_services.store.commit([&](World &w) {
        w.editWorkspace(m_spaceID, [&](WorkspaceData &d) {
            FinanceBook::editFinance(d, [&](FinanceData &f) {
                f.importEntries(preview, archive, now);
                f.companyID = chosen.company_id;
                f.companyName = chosen.name;
            });
        });
    });
    if (!ok) {
        m_error = m_services.store.error().value_or(QStringLiteral("Não foi possível importar."));
        refresh();
        return;
    }
    // A refusal left by an earlier attempt no longer holds once this one went through.
    m_error.clear();
    m_notice = QString::number(preview.size())
               + QStringLiteral(" documentos importados. Consulta Financeiro para confirmar pagamentos.");
    m_preview.clear();
    m_archiveIDs.clear();
    m_loaded = false;
    rebuildPreview();
    refresh();
}

void MoloniView::reauthenticate()
{
    if (const auto stored = MoloniVault::load(m_services.secrets, m_spaceID))
        m_clientID->setText(stored->clientID);
    m_connected = false;
    m_tested = false;
    m_companies.clear();
    m_loaded = false;
    fillPickers();
    refresh();
}

void MoloniView::disconnectAccount()
{
    try {
        MoloniVault::remove(m_services.secrets, m_spaceID);
    } catch (const WorkspaceError &e) {
        m_error = e.message();
        refresh();
        return;
    }
    m_connected = false;
    m_tested = false;
    m_companies.clear();
    m_preview.clear();
    m_archiveIDs.clear();
    m_loaded = false;
    m_notice = QStringLiteral("Credenciais removidas. Os registos importados foram preservados.");
    fillPickers();
    rebuildPreview();
    refresh();
}

void MoloniView::cancelJob()
{
    if (!m_hasJob || m_job.isCancelled())
        return;
    m_job.cancel();
    // The screen is free at once; whatever the job still has in flight ends
    // without a word (a renewal under way is still kept when it arrives).
    m_busy = false;
    m_progressText.clear();
    refresh();
}

void MoloniView::discardPreview()
{
    m_preview.clear();
    m_archiveIDs.clear();
    m_loaded = false;
    rebuildPreview();
    refresh();
}

void MoloniView::fillPickers()
{
    QList<std::pair<QString, QString>> companies{{QStringLiteral("Escolhe uma empresa"), QStringLiteral("0")}};
    for (const MoloniCompany &c : m_companies)
        companies.append({c.name, QString::number(c.company_id)});
    Kit::fillPicker(m_company, companies, QString::number(m_selected));

    const int current = Days::localDate(m_services.clock.now()).year();
    QList<std::pair<QString, QString>> years;
    for (int y = std::min(2020, current); y <= current; ++y)
        years.append({QString::number(y), QString::number(y)});
    Kit::fillPicker(m_yearPicker, years, QString::number(m_year));
}

void MoloniView::refresh()
{
    if (!m_connected) {
        m_status->setText(QStringLiteral("Por configurar"));
        Kit::setTextColor(m_status, Kit::Color::secondary);
    } else {
        m_status->setText(m_tested ? QStringLiteral("Ligação testada") : QStringLiteral("Guardado · por testar"));
        Kit::setTextColor(m_status, Kit::Color::green);
    }
    m_form->setVisible(!m_connected);
    m_connectedBox->setVisible(m_connected);
    const bool pickCompany = !m_companies.isEmpty();
    m_company->setVisible(pickCompany);
    if (auto *label = qobject_cast<QWidget *>(m_company->property("label").value<QObject *>()))
        label->setVisible(pickCompany);

    const FinanceData book = finance();
    if (book.companyName) {
        QString text = QStringLiteral("Última importação: ") + *book.companyName;
        if (book.importedAt) {
            const QLocale locale;
            const QDateTime at = book.importedAt->toDateTime();
            text += QStringLiteral(" · ") + locale.toString(at.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
                    + locale.toString(at.time(), QLocale::ShortFormat);
        }
        m_lastImport->setText(text);
        m_lastImport->show();
    } else {
        m_lastImport->hide();
    }

    m_progress->setVisible(m_busy);
    m_progressLabel->setText(m_progressText);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_noticeLabel->setText(m_notice);
    m_noticeLabel->setVisible(!m_notice.isEmpty());

    m_review->setVisible(m_loaded);
    m_reviewTitle->setText(QStringLiteral("Revisão · ") + QString::number(m_preview.size())
                           + QStringLiteral(" faturas fechadas · ") + QString::number(m_year));
    m_archiveNote->setText(QStringLiteral("Rascunhos/anulados: os documentos correspondentes já importados serão "
                                          "arquivados (recuperáveis). Referências detetadas: ")
                           + QString::number(m_archiveIDs.size()) + u'.');
    m_archiveNote->setVisible(!m_archiveIDs.isEmpty());
    refreshButtons();

    // The sheet grows and shrinks with what it shows (the review, an error),
    // so wrapped notes and the list are never squeezed.
    if (QWidget *sheet = window(); sheet != this)
        QTimer::singleShot(0, sheet, [sheet] {
            int height = sheet->sizeHint().height();
            if (const QScreen *screen = sheet->screen())
                height = std::min(height, screen->availableGeometry().height() - 40);
            sheet->resize(sheet->width(), std::max(height, sheet->minimumSizeHint().height()));
        });
}

void MoloniView::refreshButtons()
{
    m_connect->setEnabled(!m_busy && !m_clientID->text().isEmpty() && !m_secret->text().isEmpty()
                          && !m_user->text().isEmpty() && !m_password->text().isEmpty());
    for (QWidget *w : {static_cast<QWidget *>(m_test), static_cast<QWidget *>(m_reauth),
                       static_cast<QWidget *>(m_disconnect), static_cast<QWidget *>(m_company),
                       static_cast<QWidget *>(m_yearPicker)})
        w->setEnabled(!m_busy);
    m_fetch->setEnabled(!m_busy && m_selected != 0);
    m_approve->setEnabled(!m_busy && !(m_preview.isEmpty() && m_archiveIDs.isEmpty()));
}

void MoloniView::rebuildPreview()
{
    m_rows->clear();
    // As tall as its rows, up to 230 pixels; beyond that it scrolls.
    const int row = RowDelegate().sizeHint({}, {}).height();
    m_list->setFixedHeight(std::min<int>(230, int(m_preview.size()) * (row + 2 * m_list->spacing()) + 4));
    for (const FinanceEntry &e : m_preview) {
        auto *item = new QStandardItem(e.title);
        item->setData(e.entity, entityRole);
        item->setData(FinanceKinds::label(e.kind), kindRole);
        item->setData(Money::format(e.cents), amountRole);
        m_rows->appendRow(item);
    }
}
