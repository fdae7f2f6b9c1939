/*
 * Shows the pages of the active space as cards and keeps them in step with the store. A change in
 * the store, a search or the archive switch leads to rebuild, which copies the space, derives the
 * listed pages from it and hands them to the lazy list. The list then calls back for a card's
 * value, its height and its widget, all drawn from that same copy. Buttons on a card find their
 * page again by id, and changes go through the store, whose signal brings them back into the list.
 */
#include "library/views/knowledge_view.h"

#include "core/hashing.h"
#include "core/identity.h"
#include "library/inline_markdown.h"
#include "library/knowledge_pages.h"
#include "library/views/knowledge_editor.h"
#include "office/palette.h"
#include "records/reference.h"
#include "shared/views/table_editor.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/list_text.h"
#include "ui/panel.h"
#include "ui/record_text.h"
#include "ui/screen_fit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

// Everything a card shows and acts on: a card whose value is unchanged is kept.
struct KnowledgeView::Card {
    // The buttons hold on to this id alone; the remaining fields are what the card displays.
    QUuid id;
    QString title;
    QString text;
    bool confirmed = false;
    bool archive = false;
    QString client;
    QString tableTitle; // the linked table's, empty without one
    QString origin;     // where it came from, and when: written out as the card is made or measured
    Instant date;
    // Compares each field, so any difference in what is shown makes a different card.
    bool operator==(const Card &) const = default;
    friend size_t qHash(const Card &c, size_t seed)
    {
        // Equal cards have to hash alike. A field added to the struct joins the comparison by
        // itself but must be added here by hand to count in the hash.
        return Hashing::parts(seed, c.id, c.title, c.text, c.confirmed, c.archive, c.client, c.tableTitle, c.origin,
                              c.date.seconds);
    }
};

namespace {
// A page's card: its margins and the room between its parts.
constexpr int kCardMargin = 16;
// Both the measuring in cardHeight and the layout in card use these two numbers, so a change here
// reaches both.
constexpr int kCardSpacing = 10;

// These words are measured in cardHeight and shown in card; taking them from one place keeps the
// two widths equal.
QString statusText(bool confirmed) { return confirmed ? QStringLiteral("Confirmado") : QStringLiteral("Por validar"); }
QString flipText(bool archive) { return archive ? QStringLiteral("Repor") : QStringLiteral("Arquivar"); }

// A page's text as its card shows it: its inline Markdown honoured, its
// blanks and line breaks kept.
QString pageHtml(const QString &text)
{
    // Without pre-wrap, rich text would fold line breaks and runs of blanks into a single blank.
    return QStringLiteral("<span style=\"white-space: pre-wrap\">") + InlineMarkdown::toHtml(text) +
           QStringLiteral("</span>");
}
} // namespace

KnowledgeView::KnowledgeView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("knowledgeView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // Closer on a short window, as the library around it.
    stack->setSpacing(Kit::shortWindow(this) ? 8 : 16);

    auto *header = new QHBoxLayout;
    header->addWidget(Kit::plainLabel(QStringLiteral("Páginas e procedimentos"), Kit::TextStyle::boldTitle2, this));
    header->addStretch();
    QPushButton *create = Kit::button(QStringLiteral("Nova página"), QStringLiteral("newPageButton"), this);
    // The blank page exists only in the editor until it is saved, so cancelling leaves nothing
    // behind. The time is read at the click, not when the view is built.
    connect(create, &QPushButton::clicked, this, [this] { openEditor(KnowledgePages::blank(m_store.now())); });
    header->addWidget(create);
    stack->addLayout(header);

    QLabel *lead = Kit::secondaryLabel(
        QStringLiteral("Conhecimento confirmado pode ser usado pelos agentes deste espaço. Informação associada a um "
                       "cliente só entra no contexto desse cliente. Notas propostas pela IA precisam de revisão."),
        Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    auto *filters = new QHBoxLayout;
    auto *search = Kit::name(new QLineEdit(this), QStringLiteral("knowledgeSearch"), QStringLiteral("Pesquisar conhecimento"));
    search->setPlaceholderText(QStringLiteral("Pesquisar conhecimento"));
    // Each edit of the search refills the list directly, without going through scheduleRebuild.
    connect(search, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        rebuild();
    });
    filters->addWidget(search, 1);
    auto *archive = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("knowledgeArchiveToggle"), this);
    archive->bind([this] { return m_archive; }, [this](bool on) {
        m_archive = on;
        rebuild();
    });
    filters->addWidget(archive);
    stack->addLayout(filters);

    // The index passed to the first callback points into m_pages, so that list must already hold
    // the new pages when setRecords is called.
    m_list = new Kit::LazyRows(
        QStringLiteral("knowledgeList"), 16, 220, [this](qsizetype i) { return cardOf(m_pages.at(i)); },
        [this](const Card &page, QWidget *parent) { return card(page, parent); }, &KnowledgeView::cardHeight, this);
    stack->addWidget(m_list);

    m_hint = Kit::secondaryLabel(QStringLiteral("Regista procedimentos, identidade, regras de trabalho e referências em texto."),
                                 Kit::TextStyle::body, this);
    m_hint->setObjectName(QStringLiteral("knowledgeHint"));
    m_hint->setWordWrap(true);
    stack->addWidget(m_hint);

    connect(&m_store, &Store::worldChanged, this, &KnowledgeView::scheduleRebuild);
    // Comes last because rebuild uses both m_list and m_hint without checking them.
    rebuild();
}

bool KnowledgeView::openLink(const QString &url)
{
    // The address is checked before anything is handed over. False therefore means either an
    // address that isn't allowed or one the desktop could not open.
    if (!InlineMarkdown::allowedLink(url))
        return false;
    // StrictMode takes the address as written: a malformed one gives an invalid QUrl instead of
    // being quietly corrected.
    return QDesktopServices::openUrl(QUrl(url, QUrl::StrictMode));
}

void KnowledgeView::scheduleRebuild()
{
    m_soon.request();
}

// The order matters: the client lines and the page list are derived from m_space, and the list's
// callbacks read all three, so setRecords follows them.
void KnowledgeView::rebuild()
{
    m_space = m_store.world().workspace();
    // Made anew each time, since the previous lines belonged to the space just overwritten.
    m_clientLines.emplace(m_space);
    m_pages = KnowledgePages::listed(m_space, m_archive, m_query);
    m_list->setRecords(m_pages);
    // Depends on the space and not on the search or the archive switch, so a search without
    // matches doesn't bring the hint up.
    m_hint->setVisible(KnowledgePages::memory(m_space).isEmpty());
}

// The values are matched to the fields of Card by position. Several neighbours are strings, so a
// swapped pair would still compile and show up in the wrong place.
KnowledgeView::Card KnowledgeView::cardOf(const Knowledge &page) const
{
    // With no linked table found, the title stays empty, and both cardHeight and card leave out
    // the table button.
    const std::optional<WorkTable> table = KnowledgePages::linkedTable(m_space, page);
    return {page.id,
            page.title,
            page.text,
            page.confirmed,
            m_archive,
            m_clientLines ? m_clientLines->of(page) : KnowledgePages::clientLine(m_space, page),
            table ? table->title : QString(),
            page.source,
            page.date};
}

// Adds up the same parts that card lays out, in the same order and with the same texts and fonts.
// A part added, removed or restyled there needs the same change here, or the reserved height no
// longer fits the card.
int KnowledgeView::cardHeight(const Card &page, const Kit::Ruler &ruler)
{
    const QSize status = ruler.line(statusText(page.confirmed), Kit::TextStyle::caption);
    const QSize edit = ruler.button(QStringLiteral("Editar"));
    const QSize flip = ruler.button(flipText(page.archive));
    // The width between the margins: a card 600 wide leaves 600 - 2 * 16 = 568.
    const int inner = ruler.width() - 2 * kCardMargin;
    // The title wraps in what the status and the two buttons leave of the top row, matching its
    // stretch factor in card.
    const int title = ruler.rest(inner, {}, Kit::Ruler::spacing(), {status.width(), edit.width(), flip.width()});
    // The top row is as high as its tallest item. With a title wrapped to 40, a status of 16 and
    // buttons of 28, the height so far is 32 + 40 = 72.
    int height = 2 * kCardMargin +
                 std::max({ruler.wrapped(page.title, Kit::TextStyle::headline, title), status.height(), edit.height(),
                           flip.height()});
    // Each further part brings its own gap. Going on from 72, a text of 100 and two lines of 16
    // give 72 + 110 + 26 + 26 = 234; a table button of 28 would add 38 more.
    height += kCardSpacing + ruler.rich(pageHtml(page.text), Kit::font(Kit::TextStyle::body), inner);
    height += kCardSpacing + ruler.wrapped(page.client, Kit::TextStyle::caption, inner);
    if (!page.tableTitle.isEmpty())
        height += kCardSpacing + ruler.button(page.tableTitle, QStringLiteral("tablecells")).height();
    height += kCardSpacing + ruler.wrapped(KnowledgePages::sourceLine(page.origin, page.date), Kit::TextStyle::caption, inner);
    return height;
}

// Builds the widgets for one card value. A part changed here has to be changed in cardHeight too.
QWidget *KnowledgeView::card(const Card &page, QWidget *parent)
{
    auto *box = new Kit::Panel(parent, 12);
    box->setObjectName(QStringLiteral("knowledgeCard"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(kCardMargin, kCardMargin, kCardMargin, kCardMargin);
    column->setSpacing(kCardSpacing);

    auto *top = new QHBoxLayout;
    QLabel *title = Kit::listText(page.title, Kit::TextStyle::headline, box);
    title->setObjectName(QStringLiteral("pageTitle"));
    title->setWordWrap(true);
    top->addWidget(title, 1);
    QLabel *status = Kit::plainLabel(statusText(page.confirmed), Kit::TextStyle::caption, box);
    status->setObjectName(QStringLiteral("pageStatus"));
    Kit::setTextColor(status, page.confirmed ? Kit::Color::green : Kit::Color::orange);
    top->addWidget(status);
    // A card outlives commits that leave its face alone: its buttons act on
    // the page as the list holds it now, found by id.
    const QUuid id = page.id;
    QPushButton *edit = Kit::button(QStringLiteral("Editar"), QStringLiteral("editPageButton"), box);
    // The visible label is the same on each card; the page's title tells a screen reader which one
    // this button edits.
    edit->setAccessibleDescription(page.title);
    connect(edit, &QPushButton::clicked, this, [this, id] {
        // A page that has since left the list isn't found, and the click does nothing.
        if (const Knowledge *now = firstWithId(m_pages, id))
            openEditor(*now);
    });
    top->addWidget(edit);
    QPushButton *flip = Kit::button(flipText(page.archive),
                                    page.archive ? QStringLiteral("restorePageButton") : QStringLiteral("archivePageButton"), box);
    // Changes the store only; the list follows through worldChanged.
    connect(flip, &QPushButton::clicked, this,
            [this, id] { m_store.updateWorkspace([id](WorkspaceData &d) { KnowledgePages::toggleArchived(d, id); }); });
    top->addWidget(flip);
    column->addLayout(top);

    // The text is the one place a page's Markdown is honoured: everything
    // but the inline spans arrives escaped, and links open only on a click
    // and only for web and mail addresses.
    // Measured as every card is, whether shown or not: see Kit::ListText.
    auto *text = new Kit::ListText(box);
    text->setObjectName(QStringLiteral("pageText"));
    // Set explicitly so that QLabel doesn't have to guess whether the text is HTML.
    text->setTextFormat(Qt::RichText);
    text->setText(pageHtml(page.text));
    text->setWordWrap(true);
    // With this off, a click arrives as linkActivated and passes the check in openLink instead of
    // going straight to the desktop.
    text->setOpenExternalLinks(false);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    text->setFont(Kit::font(Kit::TextStyle::body));
    // A page written in Arabic or Hebrew starts at the card's left edge as
    // its title does, rather than across the card on the right.
    Kit::alignAsRecord(text);
    connect(text, &QLabel::linkActivated, this, [](const QString &url) { openLink(url); });
    column->addWidget(text);

    QLabel *client = Kit::listText(page.client, Kit::TextStyle::caption, box);
    client->setObjectName(QStringLiteral("pageClient"));
    client->setWordWrap(true);
    const Palette::Rgb lime = Palette::color(QStringLiteral("Lima"));
    Kit::setTextColor(client, Kit::rgb({lime.r, lime.g, lime.b}));
    column->addWidget(client);

    if (!page.tableTitle.isEmpty()) {
        auto *row = new QHBoxLayout;
        QPushButton *open = Kit::button(page.tableTitle, QStringLiteral("pageTableButton"), box, QStringLiteral("tablecells"));
        // Both lookups are repeated at the click and either may come up empty, in which case
        // nothing opens. The table passed on is the one in the space as last shown, not one
        // remembered by the card.
        connect(open, &QPushButton::clicked, this, [this, id] {
            if (const Knowledge *now = firstWithId(m_pages, id))
                if (const std::optional<WorkTable> linked = KnowledgePages::linkedTable(m_space, *now))
                    openTable(*linked);
        });
        row->addWidget(open);
        // The stretch keeps the button at its natural width at the start of the row.
        row->addStretch();
        column->addLayout(row);
    }

    QLabel *source = Kit::listText(KnowledgePages::sourceLine(page.origin, page.date), Kit::TextStyle::caption, box);
    Kit::setTextColor(source, Kit::Color::secondary);
    source->setObjectName(QStringLiteral("pageSource"));
    source->setWordWrap(true);
    column->addWidget(source);
    return box;
}

// The space is the one active at this moment, and the editor keeps that id: its page is saved
// there even if another space becomes active meanwhile.
void KnowledgeView::openEditor(const Knowledge &page)
{
    KnowledgeEditor::present(m_store, page, m_store.world().activeSpaceID, this);
}

// The table goes to the editor along with the id of the space active at the click, read from the
// store rather than from m_space.
void KnowledgeView::openTable(const WorkTable &table)
{
    Kit::openSheet(new TableEditor(m_store, table, m_store.world().activeSpaceID, this));
}
