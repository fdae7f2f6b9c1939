/*
 * Builds the Moloni setup panel and keeps it in step with the MoloniSession it owns. The
 * constructor lays out every section once; later the sections are shown, hidden and relabelled,
 * while picker entries and preview rows are refilled. Clicks go to the session and its signals
 * come back: changed runs refresh, previewChanged rebuilds the rows, companiesChanged refills the
 * pickers and fill writes into a form field. refresh reads the whole state anew and moves the
 * keyboard before it hides anything. track remembers the button pressed, so that the keyboard can
 * return to it after a job.
 */
#include "moloni/views/moloni_view.h"
#include "core/date_text.h"
#include "finance/money.h"
#include "moloni/services/moloni_session.h"
#include "ui/connector_panel.h"
#include "ui/kit.h"
#include "ui/refusal.h"
#include "ui/text_size.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

// What a row holds beside its title, which uses Qt::DisplayRole. rebuildPreview writes these and
// RowDelegate::paint reads them, so the two must agree.
enum Role { entityRole = Qt::UserRole + 1, kindRole, amountRole };

QLabel *note(const QString &text) { return ConnectorPanel::lead(text, Kit::TextStyle::caption); }

// One preview row, drawn only when it scrolls into view: the title over the
// counterparty on the left, the kind and the amount on the right.
class RowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Depends on the fonts alone and ignores both arguments. The list's uniform item sizes rely on
    // that, and rebuildPreview calls it with empty ones to measure a row.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(200, QFontMetrics(Kit::font(Kit::TextStyle::body)).height()
                              + QFontMetrics(Kit::font(Kit::TextStyle::caption)).height() + 10);
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The list draws its rows with one painter, so the font and pen set here must not leak
        // into the next row.
        p->save();
        // Takes 8 of the 10 spare pixels in sizeHint, 4 above and 4 below, which leaves room for
        // both lines of text.
        const QRect r = option.rect.adjusted(2, 4, -8, -4);
        const QFont body = Kit::font(Kit::TextStyle::body);
        const QFont caption = Kit::font(Kit::TextStyle::caption);
        const QString right = index.data(kindRole).toString() + QStringLiteral("   ") + index.data(amountRole).toString();
        p->setFont(body);
        const int rightWidth = QFontMetrics(body).horizontalAdvance(right) + 4;
        // The right side gets the width it needs and the left side the rest, so the title is
        // shortened and the amount is not. In a row 400 wide with a right text of 90, rightWidth
        // is 94 and the left side gets 400 - 94 - 12 = 294.
        const QRect left(r.left(), r.top(), r.width() - rightWidth - 12, r.height());
        p->setPen(Kit::color(Kit::Color::text));
        const int lineH = QFontMetrics(body).height();
        p->drawText(QRect(left.left(), left.top(), left.width(), lineH), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(body).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, left.width()));
        p->drawText(QRect(r.right() - rightWidth, r.top(), rightWidth, r.height()), Qt::AlignRight | Qt::AlignVCenter, right);
        p->setFont(caption);
        p->setPen(Kit::color(Kit::Color::secondary));
        // Starts one body line down, under the title, and takes the height that is left.
        p->drawText(QRect(left.left(), left.top() + lineH, left.width(), r.height() - lineH), Qt::AlignLeft | Qt::AlignTop,
                    QFontMetrics(caption).elidedText(index.data(entityRole).toString(), Qt::ElideRight, left.width()));
        p->restore();
    }
};

} // namespace

// The sections are built before any session signal is connected, since refresh touches widgets
// from all of them. The session is a child of the view, but the destructor deletes it earlier on
// purpose.
MoloniView::MoloniView(const Services &services, const QUuid &spaceID, QWidget *parent)
    : QWidget(parent),
      m_session(new MoloniSession(services.store, services.http, services.secrets, services.clock, spaceID, this))
{
    setObjectName(QStringLiteral("moloniView"));
    ConnectorPanel::paintSurface(this);
    QVBoxLayout *stack = ConnectorPanel::column(this, 20, 16);

    buildTitle(stack);
    buildForm(stack);
    buildConnected(stack);
    buildProgress(stack);
    buildReview(stack);

    connect(m_session, &MoloniSession::changed, this, &MoloniView::refresh);
    connect(m_session, &MoloniSession::previewChanged, this, &MoloniView::rebuildPreview);
    connect(m_session, &MoloniSession::companiesChanged, this, &MoloniView::fillPickers);
    connect(m_session, &MoloniSession::fill, this, [this](MoloniSession::Field field, const QString &text) {
        using F = MoloniSession::Field;
        QLineEdit *edit = field == F::clientID ? m_clientID : field == F::secret ? m_secret : m_password;
        // setText, unlike clear(), also drops the field's undo steps, which
        // hold every character typed.
        edit->setText(text);
    });
    // Emits changed, which gives the panel its first refresh. It does not emit companiesChanged,
    // so the pickers are filled by hand afterwards, when the remembered company is known.
    m_session->open();
    fillPickers();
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
        // Each keystroke may complete or break the set of four, so the connect button is judged
        // again at once. A fill from the session takes this path too.
        connect(e, &QLineEdit::textChanged, this, &MoloniView::refreshButtons);
    }
    form->addWidget(note(QStringLiteral("As credenciais são enviadas apenas ao Moloni. Tokens e segredo ficam no "
                                        "porta-chaves do sistema; a palavra-passe não é guardada.")));
    form->addWidget(note(QStringLiteral("A API tem de estar ativa na conta Moloni. As credenciais da API são diferentes "
                                        "da chave OpenAI.")));
    m_connect = Kit::button(QStringLiteral("Ligar ao Moloni"), QStringLiteral("moloniConnect"));
    form->addWidget(m_connect, 0, Qt::AlignLeft);
    // Must come before the connection to connectAccount: Qt runs slots in the order they were
    // connected.
    track(m_connect);
    connect(m_connect, &QPushButton::clicked, this, [this] {
        m_session->connectAccount(m_clientID->text(), m_secret->text(), m_user->text(), m_password->text());
    });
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
    // Tracked before their actions are connected below, for the same reason as the connect button.
    for (QPushButton *b : {m_test, m_reauth, m_disconnect})
        track(b);
    connect(m_test, &QPushButton::clicked, m_session, &MoloniSession::loadCompanies);
    connect(m_reauth, &QPushButton::clicked, m_session, &MoloniSession::reauthenticate);
    connect(m_disconnect, &QPushButton::clicked, m_session, &MoloniSession::disconnectAccount);

    m_company = Kit::name(new QComboBox, QStringLiteral("moloniCompany"), QStringLiteral("Empresa"));
    auto *companyRow = new QHBoxLayout;
    auto *companyLabel = Kit::fieldLabel(QStringLiteral("Empresa"), m_company);
    companyLabel->setObjectName(QStringLiteral("moloniCompanyLabel"));
    companyRow->addWidget(companyLabel);
    companyRow->addWidget(m_company, 1);
    connected->addLayout(companyRow);
    // activated fires when the user chooses, not when the code sets the index. Refilling the
    // picker therefore does not call choose, which would discard the preview. The id is stored as
    // text, so "0", the placeholder, becomes 0 and turns fetching off.
    connect(m_company, &QComboBox::activated, this,
            [this](int) { m_session->choose(m_company->currentData().toLongLong()); });
    // The label is kept as a property of its picker, so that refresh can find it and hide the two
    // together.
    m_company->setProperty("label", QVariant::fromValue<QObject *>(companyLabel));

    m_lastImport = Kit::secondaryLabel(QString(), Kit::TextStyle::caption);
    m_lastImport->setObjectName(QStringLiteral("moloniLastImport"));
    connected->addWidget(m_lastImport);

    auto *yearRow = new QHBoxLayout;
    m_yearPicker = Kit::name(new QComboBox, QStringLiteral("moloniYear"), QStringLiteral("Ano de emissão"));
    yearRow->addWidget(Kit::fieldLabel(QStringLiteral("Ano de emissão"), m_yearPicker));
    m_yearPicker->setFixedWidth(Kit::textScaled(190));
    yearRow->addWidget(m_yearPicker);
    m_fetch = Kit::button(QStringLiteral("Preparar importação"), QStringLiteral("moloniFetch"));
    yearRow->addWidget(m_fetch);
    yearRow->addStretch();
    connected->addLayout(yearRow);
    // Again activated, so that refilling the years leaves the preview alone.
    connect(m_yearPicker, &QComboBox::activated, this,
            [this](int) { m_session->setYear(m_yearPicker->currentData().toInt()); });
    track(m_fetch);
    connect(m_fetch, &QPushButton::clicked, m_session, &MoloniSession::fetch);
    // Wrapped in one block, which refresh swaps with the form according to connected().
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
    // Kept because keyboardTarget sends the keyboard here while a job runs.
    m_cancel = cancel;
    connect(cancel, &QPushButton::clicked, m_session, &MoloniSession::cancel);

    m_errorLabel = ConnectorPanel::messageLine(QStringLiteral("moloniError"), Kit::Color::red);
    // Selectable, so that the user can copy the message by mouse or keyboard.
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    stack->addWidget(m_errorLabel);
    m_noticeLabel = ConnectorPanel::messageLine(QStringLiteral("moloniNotice"), Kit::Color::green);
    stack->addWidget(m_noticeLabel);
}

// The prepared import, for review.
void MoloniView::buildReview(QVBoxLayout *stack)
{
    // One widget around the whole review, so that refresh hides the title, note, rows and button
    // in one step.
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
    track(m_approve);
    connect(m_approve, &QPushButton::clicked, m_session, &MoloniSession::approve);
    stack->addWidget(m_review);
}

// The rows to import, each drawn only when it scrolls into view.
QListView *MoloniView::buildRows()
{
    m_rows = new QStandardItemModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("moloniRows"));
    m_list->setModel(m_rows);
    // The list does not take ownership of a delegate it is given; making it the parent ties their
    // lifetimes.
    m_list->setItemDelegate(new RowDelegate(m_list));
    // Lets the list measure one row and use that size for the others, which matters for a year
    // with thousands of invoices. It holds as long as sizeHint ignores the index.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(4); // 8 between rows
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setFrameShape(QFrame::NoFrame);
    return m_list;
}

// The job under way ends with the sheet, while the sheet can still hear it.
MoloniView::~MoloniView() { delete m_session; }

bool MoloniView::busy() const { return m_session->job().busy(); }

void MoloniView::fillPickers()
{
    // The placeholder's "0" equals the session's value for no company, so with nothing chosen the
    // picker is asked to show it.
    QList<std::pair<QString, QString>> companies{{QStringLiteral("Escolhe uma empresa"), QStringLiteral("0")}};
    for (const MoloniCompany &c : m_session->companies())
        companies.append({c.name, QString::number(c.company_id)});
    Kit::fillPicker(m_company, companies, QString::number(m_session->selected()));

    QList<std::pair<QString, QString>> years;
    for (const int y : m_session->years())
        years.append({QString::number(y), QString::number(y)});
    // The years come from the clock at each refill, while the chosen year stays the session's.
    Kit::fillPicker(m_yearPicker, years, QString::number(m_session->year()));
}

void MoloniView::track(QPushButton *button)
{
    // Connected first, so that it is known before the session acts.
    connect(button, &QPushButton::clicked, this, [this, button] { m_pressed = button; });
}

// While a job runs, its "Cancelar"; then the button pressed, while it is
// still there to press; else the action that comes next.
bool MoloniView::stays(const QWidget *w) const
{
    // Tells whether a button will still be usable once refresh is done. It asks the session and
    // not isVisible or isEnabled, because refresh calls it before it updates the widgets. The
    // three account buttons are judged without regard to a running job, which is fine as long as
    // callers ask when none runs.
    const bool connected = m_session->connected();
    if (!w)
        return false;
    if (w == m_connect)
        return !connected &&
               m_session->canConnect(m_clientID->text(), m_secret->text(), m_user->text(), m_password->text());
    if (w == m_fetch)
        return connected && m_session->canFetch();
    // Both tests are needed: reauthenticate drops the loaded flag but leaves the rows, so
    // canApprove alone could name a button that is about to hide.
    if (w == m_approve)
        return m_session->loaded() && m_session->canApprove();
    if (w == m_test || w == m_reauth || w == m_disconnect)
        return connected;
    return false;
}

QWidget *MoloniView::keyboardTarget(bool busy) const
{
    // The other buttons are disabled during a job, which leaves "Cancelar" as the useful place.
    if (busy)
        return m_cancel;
    const bool connected = m_session->connected();
    // The order is the preference. After a first connection m_pressed is the connect button, which
    // no longer stays; with no preview the approve button fails too, so the keyboard goes to fetch
    // if a company is chosen, else to the test button.
    for (QWidget *w : {m_pressed.data(), static_cast<QWidget *>(m_approve), static_cast<QWidget *>(m_fetch),
                       static_cast<QWidget *>(m_test)})
        if (stays(w))
            return w;
    if (connected)
        return m_test;
    // The first field left to fill (the password is never kept).
    for (QLineEdit *field : {m_clientID, m_secret, m_user, m_password})
        if (field->text().isEmpty())
            return field;
    // All four fields are filled, so it starts at the first.
    return m_clientID;
}

void MoloniView::refresh()
{
    const ConnectorJob &job = m_session->job();
    // The keyboard goes where it belongs before anything it is on hides.
    QWidget *focus = window()->focusWidget();
    // True when the keyboard sits on a button that this refresh will hide or disable. A null focus
    // fails the cast. "Cancelar" is left out because the end of a job, tested below, already moves
    // the keyboard off it.
    const bool leaving = !job.busy() && qobject_cast<QPushButton *>(focus) && focus != m_cancel && !stays(focus);
    // The form should be visible exactly when not connected, so equal values mean that form and
    // controls are about to swap: connected true with the form still visible, for instance. The
    // first test keeps the panel from taking the keyboard when it is somewhere else.
    if (ConnectorPanel::keyboardIn(this) &&
        (job.busy() != m_wasBusy || m_session->connected() == m_form->isVisible() || leaving))
        ConnectorPanel::handKeyboard(this, keyboardTarget(job.busy()));
    // Worked out before m_wasBusy is overwritten; it is true for the one refresh that sees the job
    // go from running to done.
    const bool ended = m_wasBusy && !job.busy();
    m_wasBusy = job.busy();
    if (!m_session->connected()) {
        m_status->setText(QStringLiteral("Por configurar"));
        Kit::setTextColor(m_status, Kit::Color::secondary);
    } else {
        m_status->setText(m_session->tested() ? QStringLiteral("Ligação testada") : QStringLiteral("Guardado · por testar"));
        Kit::setTextColor(m_status, Kit::Color::green);
    }
    m_form->setVisible(!m_session->connected());
    m_connectedBox->setVisible(m_session->connected());
    // Without a loaded list the picker would hold just its placeholder, so it and its label stay
    // hidden.
    const bool pickCompany = !m_session->companies().isEmpty();
    m_company->setVisible(pickCompany);
    if (auto *label = qobject_cast<QWidget *>(m_company->property("label").value<QObject *>()))
        label->setVisible(pickCompany);

    const FinanceData book = m_session->finance();
    // No company name means nothing was imported here yet, and the line is hidden. The time is
    // added only when the book has one.
    if (book.companyName) {
        QString text = QStringLiteral("Última importação: ") + *book.companyName;
        if (book.importedAt)
            text += QStringLiteral(" · ") + Text::abbreviatedDateTime(*book.importedAt);
        m_lastImport->setText(text);
        m_lastImport->show();
    } else {
        m_lastImport->hide();
    }

    m_progress->setVisible(job.busy());
    m_progressLabel->setText(job.progress());
    // A refused grant is said beside the field to mend, not on the sheet's line.
    QLineEdit *blamed = nullptr;
    // Asked only while the form is shown: once connected, the blamed field is hidden and the
    // message belongs on the sheet's own line.
    if (!m_session->connected()) {
        using F = MoloniSession::Field;
        if (job.blamed() == int(F::password))
            blamed = m_password;
        else if (job.blamed() == int(F::clientID))
            blamed = m_clientID;
    }
    // A new attempt takes away the marks of the last one before its outcome is known.
    if (job.busy())
        Kit::clearRefusals(this);
    m_errorLabel->setText(blamed ? QString() : job.error());
    m_errorLabel->setVisible(!blamed && !job.error().isEmpty());
    m_noticeLabel->setText(job.notice());
    m_noticeLabel->setVisible(!job.notice().isEmpty());

    // Goes by the loaded flag and not by the number of rows: a year with no closed invoices still
    // shows its review, which may hold documents to archive.
    m_review->setVisible(m_session->loaded());
    // The session's present year can stand in the title because setYear discards the preview, so
    // rows of another year are not shown under it.
    m_reviewTitle->setText(QStringLiteral("Revisão · ") + QString::number(m_session->preview().size())
                           + QStringLiteral(" faturas fechadas · ") + QString::number(m_session->year()));
    m_archiveNote->setText(QStringLiteral("Rascunhos/anulados: os documentos correspondentes já importados serão "
                                          "arquivados (recuperáveis). Referências detetadas: ")
                           + QString::number(m_session->archiveIDs().size()) + u'.');
    m_archiveNote->setVisible(!m_session->archiveIDs().isEmpty());
    refreshButtons();

    // What came of it, said where the keyboard is.
    const QString outcome = !job.error().isEmpty() ? job.error() : job.notice();
    // An error takes precedence over a notice. The blamed field goes along, since the sheet's
    // error line was left empty for it.
    ConnectorPanel::sayOutcome(m_said, outcome, job.busy(), ended, blamed);

    // The sheet grows and shrinks with what it shows (the review, an error),
    // so wrapped notes and the list are never squeezed.
    if (QWidget *sheet = window(); sheet != this)
        QTimer::singleShot(0, sheet, [sheet] {
            // Runs from the event loop, after the changes made above, with the sheet as context,
            // so it is dropped if the sheet is gone. For a hint of 900 on a screen with 768
            // available the height becomes 728; a minimum hint of 800 would win over that, so the
            // content is not crushed.
            int height = sheet->sizeHint().height();
            if (const QScreen *screen = sheet->screen())
                height = std::min(height, screen->availableGeometry().height() - 40);
            sheet->resize(sheet->width(), std::max(height, sheet->minimumSizeHint().height()));
        });
}

// Kept apart from refresh because typing in the form calls it too, and a keystroke needs none of
// the rest.
void MoloniView::refreshButtons()
{
    const bool busy = m_session->job().busy();
    m_connect->setEnabled(
        m_session->canConnect(m_clientID->text(), m_secret->text(), m_user->text(), m_password->text()));
    // These have no can... method of their own that includes the busy test, so it is applied here;
    // the other three buttons get it from the session.
    for (QWidget *w : {static_cast<QWidget *>(m_test), static_cast<QWidget *>(m_reauth),
                       static_cast<QWidget *>(m_disconnect), static_cast<QWidget *>(m_company),
                       static_cast<QWidget *>(m_yearPicker)})
        w->setEnabled(!busy);
    m_fetch->setEnabled(m_session->canFetch());
    m_approve->setEnabled(m_session->canApprove());
}

void MoloniView::rebuildPreview()
{
    m_rows->clear();
    // As tall as its rows, up to 230 pixels; beyond that it scrolls.
    const int row = RowDelegate().sizeHint({}, {}).height();
    const QList<FinanceEntry> &preview = m_session->preview();
    // With rows of 40 and a spacing of 4, three rows take 3 * 48 + 4 = 148 pixels; five would take
    // 244 and are held at 230. The spacing counts twice because the list puts it on both sides of
    // a row.
    m_list->setFixedHeight(std::min<int>(230, int(preview.size()) * (row + 2 * m_list->spacing()) + 4));
    for (const FinanceEntry &e : preview) {
        auto *item = new QStandardItem(e.title);
        // Kind and amount are stored as finished text, so scrolling does not format them again at
        // each paint.
        item->setData(e.entity, entityRole);
        item->setData(FinanceKinds::label(e.kind), kindRole);
        item->setData(Money::format(e.cents), amountRole);
        m_rows->appendRow(item);
    }
}
