/*
 * Builds the connections page and the modal sheet that its cards open. The constructor lays out
 * the fixed cards once; most carry a short setup name for open(), which asks the ScreenFactory
 * given at construction for the matching panel, while the calendar and OpenAI cards call callbacks
 * supplied by the owner. Below them, a search field drives refreshCatalogue(), which rebuilds the
 * grid of planned services from a static table filtered by admits(). A sheet is bound to the space
 * active when it opens, and m_sheet keeps a second one from opening over it.
 */
#include "connections/views/connections_view.h"
#include "ui/focus.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/panel.h"
#include "world/store.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A Plain frame draws its line in the WindowText colour, so the separator colour has to be set
    // on that palette role.
    QPalette pal = line->palette();
    pal.setColor(QPalette::WindowText, Kit::color(Kit::Color::separator));
    line->setPalette(pal);
    return line;
}

} // namespace

// The table is built on the first call and shared by reference afterwards. Row order is the order
// on screen. The category is searched as well as shown, so rewording it changes what a search
// finds.
const QList<ConnectionsView::Planned> &ConnectionsView::catalogue()
{
    static const QList<Planned> rows{
        {QStringLiteral("Google Drive"), QStringLiteral("externaldrive"), QStringLiteral("Ficheiros")},
        {QStringLiteral("Dropbox"), QStringLiteral("externaldrive"), QStringLiteral("Ficheiros")},
        {QStringLiteral("OneDrive"), QStringLiteral("externaldrive"), QStringLiteral("Ficheiros")},
        {QStringLiteral("Slack"), QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("Comunicação")},
        {QStringLiteral("Microsoft Teams"), QStringLiteral("bubble.left.and.bubble.right"), QStringLiteral("Comunicação")},
        {QStringLiteral("Gmail · OAuth"), QStringLiteral("envelope"), QStringLiteral("E-mail")},
        {QStringLiteral("Outlook · OAuth"), QStringLiteral("envelope"), QStringLiteral("E-mail")},
        {QStringLiteral("Google Calendar · OAuth"), QStringLiteral("calendar"), QStringLiteral("Agenda")},
        {QStringLiteral("monday"), QStringLiteral("square.stack"), QStringLiteral("Gestão")},
        {QStringLiteral("Notion"), QStringLiteral("doc.text"), QStringLiteral("Gestão")},
        {QStringLiteral("Asana"), QStringLiteral("checklist"), QStringLiteral("Gestão")},
        {QStringLiteral("Trello"), QStringLiteral("rectangle.split.3x1"), QStringLiteral("Gestão")},
        {QStringLiteral("WooCommerce"), QStringLiteral("shippingbox"), QStringLiteral("Encomendas")},
        {QStringLiteral("Stripe"), QStringLiteral("creditcard"), QStringLiteral("Pagamentos")},
        {QStringLiteral("Figma"), QStringLiteral("paintbrush"), QStringLiteral("Criação")},
        {QStringLiteral("Adobe"), QStringLiteral("paintbrush"), QStringLiteral("Criação")},
        {QStringLiteral("HubSpot"), QStringLiteral("person.2"), QStringLiteral("Clientes")},
        {QStringLiteral("Mailchimp"), QStringLiteral("envelope"), QStringLiteral("Marketing")},
        {QStringLiteral("Zapier"), QStringLiteral("bolt"), QStringLiteral("Automatização")},
        {QStringLiteral("Make"), QStringLiteral("bolt"), QStringLiteral("Automatização")},
        {QStringLiteral("Claude"), QStringLiteral("sparkles"), QStringLiteral("IA")},
        {QStringLiteral("Codex"), QStringLiteral("sparkles"), QStringLiteral("IA")},
    };
    return rows;
}

// Looks for the search text, ignoring case, anywhere in the name and category joined by a space.
// "notion gest" finds Notion, whose text becomes "notion gestão"; "ia" finds the "Criação" rows as
// well as the "IA" ones.
bool ConnectionsView::admits(const Planned &row, const QString &search)
{
    if (search.isEmpty())
        return true;
    // Accents count: "gestao" does not find "Gestão".
    const QString haystack = QString(row.name + u' ' + row.category).normalized(QString::NormalizationForm_C).toLower();
    // Both sides are in normalization form C, so an "ã" typed as a letter plus a combining tilde
    // equals the single character in the table.
    return haystack.contains(search.normalized(QString::NormalizationForm_C).toLower());
}

ConnectionsView::ConnectionsView(const Services &services, ScreenFactory screens, std::function<void()> openCalendar,
                                 std::function<void()> openChat, QWidget *parent)
    : QWidget(parent), m_services(services), m_screens(std::move(screens)), m_openCalendar(std::move(openCalendar)),
      m_openChat(std::move(openChat))
{
    setObjectName(QStringLiteral("connectionsView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(18);

    stack->addWidget(Kit::plainLabel(QStringLiteral("Liga as tuas ferramentas"), Kit::TextStyle::boldTitle2, this));
    QLabel *lead = Kit::secondaryLabel(QStringLiteral("Configura apenas o que precisas. As ligações são independentes "
                                                      "por espaço; nenhuma exige IA."),
                                       Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    auto *cards = new QGridLayout;
    cards->setHorizontalSpacing(12);
    cards->setVerticalSpacing(12);
    cards->setColumnStretch(0, 1);
    cards->setColumnStretch(1, 1);
    // Makes the click action for a setup name. Only the pointer is captured, so the name must
    // outlive the card, as the string literals passed below do.
    const auto sheetFor = [this](const char *c) { return [this, c] { open(QString::fromLatin1(c)); }; };
    const QList<QWidget *> seven{
        card(QStringLiteral("Calendários do computador"), QStringLiteral("calendar"),
             QStringLiteral("Pastas de calendários sincronizadas pelo ambiente de trabalho ou por uma ferramenta de "
                            "sincronização"), QStringLiteral("Ligar"),
             QStringLiteral("cardCalendar"), [this] {
                 // The owner may pass an empty function, and calling one would throw, so it is
                 // tested at the click.
                 if (m_openCalendar)
                     m_openCalendar();
             }),
        card(QStringLiteral("E-mail"), QStringLiteral("envelope"), QStringLiteral("IMAP · consulta de cabeçalhos"),
             QStringLiteral("Ligar"), QStringLiteral("cardMail"), sheetFor("mail")),
        card(QStringLiteral("Moloni"), QStringLiteral("doc.text"), QStringLiteral("Importação de faturas e despesas"),
             QStringLiteral("Ligar"), QStringLiteral("cardMoloni"), sheetFor("moloni")),
        card(QStringLiteral("Shopify"), QStringLiteral("shippingbox"),
             QStringLiteral("Encomendas e artigos · consulta e importação"), QStringLiteral("Ligar"),
             QStringLiteral("cardShopify"), sheetFor("shopify")),
        card(QStringLiteral("Encomendas"), QStringLiteral("shippingbox"), QStringLiteral("Registo local · sem ligação a uma loja"),
             QStringLiteral("Abrir"), QStringLiteral("cardOrders"), sheetFor("orders")),
        card(QStringLiteral("Ficheiros"), QStringLiteral("folder"),
             QStringLiteral("Importar documentos do computador ou de pastas sincronizadas"), QStringLiteral("Abrir"),
             QStringLiteral("cardFiles"), sheetFor("files")),
        card(QStringLiteral("Notificações"), QStringLiteral("bell"), QStringLiteral("Alertas locais de prazos"),
             QStringLiteral("Configurar"), QStringLiteral("cardReminders"), sheetFor("reminders")),
    };
    // Fills two columns row by row: card 3 goes to row 1, column 1, and the seventh, index 6, to
    // row 3, column 0, with the cell beside it left empty.
    for (qsizetype i = 0; i < seven.size(); ++i)
        cards->addWidget(seven[i], int(i / 2), int(i % 2));
    stack->addLayout(cards);

    stack->addWidget(divider(this));
    stack->addWidget(Kit::plainLabel(QStringLiteral("Com IA"), Kit::TextStyle::headline, this));
    stack->addWidget(card(QStringLiteral("OpenAI"), QStringLiteral("sparkles"), QStringLiteral("Configuração opcional por chave API"),
                          QStringLiteral("Configurar"), QStringLiteral("cardOpenAI"), [this] {
                              if (m_openChat)
                                  m_openChat();
                          }));
    stack->addWidget(divider(this));

    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(Kit::plainLabel(QStringLiteral("Próximas ligações"), Kit::TextStyle::headline, this));
    searchRow->addStretch();
    m_search = Kit::name(new QLineEdit(this), QStringLiteral("connectionsSearch"), QStringLiteral("Pesquisar serviço"));
    m_search->setPlaceholderText(QStringLiteral("Pesquisar serviço"));
    m_search->setFixedWidth(Kit::textScaled(210));
    searchRow->addWidget(m_search);
    stack->addLayout(searchRow);
    QLabel *caption = Kit::secondaryLabel(QStringLiteral("Catálogo de conectores planeados. Estes serviços ainda não "
                                                         "sincronizam dados com a Teravin."),
                                          Kit::TextStyle::caption, this);
    caption->setWordWrap(true);
    stack->addWidget(caption);

    // Only the empty grid is placed here. refreshCatalogue() fills it and reads m_search, so both
    // members must exist before its first call.
    m_catalogue = new QGridLayout;
    m_catalogue->setHorizontalSpacing(10);
    m_catalogue->setVerticalSpacing(10);
    m_catalogue->setColumnStretch(0, 1);
    m_catalogue->setColumnStretch(1, 1);
    stack->addLayout(m_catalogue);
    stack->addStretch(1);
    // textChanged fires only when the text changes, so the first fill needs the direct call that
    // follows.
    connect(m_search, &QLineEdit::textChanged, this, &ConnectionsView::refreshCatalogue);
    refreshCatalogue();
}

// Makes one card and returns it without placing it; the caller adds it to a layout. The button's
// object name is derived from the card's, so "cardMail" holds "cardMailButton", and renaming a
// card renames its button too.
QWidget *ConnectionsView::card(const QString &title, const QString &symbol, const QString &subtitle,
                               const QString &label, const QString &objectName, std::function<void()> action)
{
    auto *panel = new Kit::Panel(this, 14, 0.045);
    panel->setObjectName(objectName);
    panel->setMinimumHeight(Kit::textScaled(90));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(12);
    QLabel *icon = Kit::symbolLabel(symbol, 24, panel);
    icon->setFixedWidth(30);
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    QLabel *heading = Kit::plainLabel(title, Kit::TextStyle::headline, panel);
    heading->setObjectName(QStringLiteral("cardTitle"));
    // Two cards stand side by side even in a narrow window: a long title
    // takes two lines.
    heading->setWordWrap(true);
    texts->addWidget(heading);
    QLabel *sub = Kit::secondaryLabel(subtitle, Kit::TextStyle::caption, panel);
    sub->setWordWrap(true);
    texts->addWidget(sub);
    // The texts take all the spare width, which keeps the button at the right edge whatever the
    // length of the title.
    row->addLayout(texts, 1);
    QPushButton *button = Kit::button(label, objectName + QStringLiteral("Button"), panel);
    // Several cards say "Ligar" or "Abrir": the card's title tells them apart.
    button->setAccessibleDescription(title);
    // The action is called untested, so it must not be empty; the constructor passes lambdas that
    // do their own checks. With the view as context, the connection ends when the view is
    // destroyed.
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] { action(); });
    row->addWidget(button, 0, Qt::AlignVCenter);
    return panel;
}

// Rebuilds the whole grid at each change of the search text, rather than hiding rows, so that the
// matches close up without gaps.
void ConnectionsView::refreshCatalogue()
{
    // A layout item does not own its widget: deleting the item alone would leave the old panel on
    // the page as a child of the view. The widget goes first because it is reached through the
    // item.
    while (QLayoutItem *item = m_catalogue->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QString search = m_search->text();
    // Counts the rows admitted, not those visited, and so gives the next free cell. Searching
    // "gestão" admits monday, Notion, Asana and Trello; Asana arrives with shown at 2 and lands in
    // row 1, column 0, although it is eleventh in the table.
    int shown = 0;
    for (const Planned &p : catalogue()) {
        if (!admits(p, search))
            continue;
        auto *panel = new Kit::Panel(this, 12, 0.035);
        panel->setObjectName(QStringLiteral("plannedRow"));
        panel->setAccessibleName(p.name);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(14, 14, 14, 14);
        QLabel *icon = Kit::symbolLabel(p.symbol, 18, panel);
        icon->setFixedWidth(26);
        row->addWidget(icon);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(4);
        QLabel *name = Kit::plainLabel(p.name, Kit::TextStyle::boldBody, panel);
        name->setObjectName(QStringLiteral("plannedName"));
        // Two rows stand side by side: a long name or category takes more
        // lines rather than widen its column.
        name->setWordWrap(true);
        texts->addWidget(name);
        QLabel *category = Kit::secondaryLabel(p.category, Kit::TextStyle::caption, panel);
        category->setWordWrap(true);
        texts->addWidget(category);
        row->addLayout(texts, 1);
        row->addWidget(Kit::secondaryLabel(QStringLiteral("Futuro"), Kit::TextStyle::caption, panel));
        m_catalogue->addWidget(panel, shown / 2, shown % 2);
        ++shown;
    }
}

// Opens the setup panel named by setupCase in a modal sheet. The name is not checked here; it goes
// to the screen factory as it is. The content is built in full before the sheet is shown, so focus
// can be set on a field that already exists.
void ConnectionsView::open(const QString &setupCase)
{
    if (m_sheet)
        return; // the open sheet is modal
    // Holds the name of the open setup until the callback given to openSheet() clears it.
    m_setup = setupCase;
    auto *sheet = new QDialog(this);
    sheet->setObjectName(QStringLiteral("connectionSheet"));
    sheet->setWindowTitle(QStringLiteral("Configuração deste espaço"));
    // The size is fixed whatever the panel holds, so the content sits in a scroll area while the
    // header with "Fechar" stays outside it, in reach at all times.
    sheet->setFixedSize(Kit::textScaled(760), Kit::textScaled(680));
    auto *stack = new QVBoxLayout(sheet);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(16);
    auto *header = new QHBoxLayout;
    header->addWidget(Kit::plainLabel(QStringLiteral("Configuração deste espaço"), Kit::TextStyle::headline, sheet));
    header->addStretch();
    QPushButton *close = Kit::button(QStringLiteral("Fechar"), QStringLiteral("connectionSheetClose"), sheet);
    connect(close, &QPushButton::clicked, sheet, &QDialog::reject);
    header->addWidget(close);
    stack->addLayout(header);

    auto *scroll = new QScrollArea(sheet);
    scroll->setObjectName(QStringLiteral("connectionSheetContent"));
    Kit::nameRegion(scroll, QStringLiteral("Configuração deste espaço"));
    Kit::tabThrough(scroll);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the viewport. As the horizontal bar is off, a panel whose
    // minimum width is greater would be cut off at the right.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inner = new QWidget(scroll);
    auto *innerStack = new QVBoxLayout(inner);
    innerStack->setContentsMargins(0, 0, 8, 0);
    // The sheet serves the space that is active now, whatever happens later.
    const std::optional<QUuid> space = m_services.store.world().activeSpaceID;
    // With no active space, no factory or a null screen, the sheet still opens, showing its header
    // over an empty area. The screen is created as a child of inner and so is destroyed with the
    // sheet.
    if (space && m_screens)
        if (QWidget *screen = m_screens(setupCase, *space, inner))
            innerStack->addWidget(screen);
    // Takes up the spare height, so a short panel stays at the top instead of being stretched over
    // the sheet.
    innerStack->addStretch();
    // QScrollArea needs the widget's layout to be in place before this call; a layout added later
    // would leave the content invisible. The scroll area takes ownership of inner.
    scroll->setWidget(inner);
    stack->addWidget(scroll, 1);

    // A connector's form opens with the keyboard in its first field, where
    // typing goes; a panel that takes no typing (the notification
    // settings), on "Fechar", the first control of the sheet.
    if (QWidget *first = Kit::firstField(inner))
        first->setFocus(Qt::OtherFocusReason);

    // Set before the sheet is shown, so that a call to open() from then on returns at the test at
    // the top.
    m_sheet = sheet;
    // The callback may run after the view is gone, so it holds a QPointer and touches m_setup only
    // while the view still exists.
    Kit::openSheet(sheet, [self = QPointer(this)] {
        if (self)
            self->m_setup.clear();
    });
}
