#include "library/views/library_view.h"

#include "core/hashing.h"
#include "shared/views/workspace_editor.h"
#include "library/views/documents_view.h"
#include "library/views/knowledge_view.h"
#include "records/reference.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/text_size.h"
#include "ui/lazy_rows.h"
#include "ui/screen_fit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
const QString kPages = QStringLiteral("Páginas");
const QString kFiles = QStringLiteral("Ficheiros");
// What a note's row shows and opens.
struct NoteRow {
    QUuid id;
    QString title;
    bool operator==(const NoteRow &) const = default;
    friend size_t qHash(const NoteRow &r, size_t seed) { return Hashing::parts(seed, r.id, r.title); }
};

// Room above and below a note's name.
constexpr int kNotePadding = 4;

Kit::RowButton *noteButton(const QString &title, QWidget *parent)
{
    auto *row = new Kit::RowButton(title, QStringLiteral("noteButton"), parent);
    row->setPadding(kNotePadding, 0);
    return row;
}
} // namespace

LibraryView::LibraryView(const Services &services, QWidget *parent) : QWidget(parent), m_services(services)
{
    setObjectName(QStringLiteral("libraryView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    // On a short window (a laptop's screen with larger text) the blocks
    // close up, so the first pages show under the explanations.
    stack->setSpacing(Kit::shortWindow(this) ? 8 : 16);

    // Two segments of which one is always chosen.
    m_tabs = new Kit::Segmented(QStringLiteral("Biblioteca"), QStringLiteral("libraryTabs"),
                                {{kPages, QStringLiteral("pagesTab")}, {kFiles, QStringLiteral("filesTab")}}, this);
    m_tabs->setFixedWidth(Kit::textScaled(280));
    m_tabs->setCurrent(m_tab == kFiles ? 1 : 0);
    connect(m_tabs, &Kit::Segmented::chosen, this, [this](int i) { setTab(i == 1 ? kFiles : kPages); });
    stack->addWidget(m_tabs);

    QLabel *lead = Kit::secondaryLabel(
        QStringLiteral("Biblioteca local deste espaço. Páginas para informação escrita; ficheiros para os documentos "
                       "originais. Tabelas podem ser associadas às páginas. Tudo funciona sem IA."),
        Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(stack->spacing());
    stack->addLayout(m_content);

    connect(&m_services.store, &Store::worldChanged, this, &LibraryView::scheduleNotes);
    showTab();
}

void LibraryView::setTab(const QString &tab)
{
    m_tabs->setCurrent(tab == kFiles ? 1 : tab == kPages ? 0 : -1);
    if (tab == m_tab)
        return;
    m_tab = tab;
    showTab();
}

void LibraryView::showTab()
{
    // The screen shown again starts from its own defaults.
    Kit::clearRows(m_content);
    m_notes = nullptr;
    m_notesHeader = nullptr;
    m_noteRows = nullptr;
    m_notesOpen = false;
    // The tab's screens on one page, shown at once laid out (below).
    m_shown = new QWidget(this);
    m_shown->setObjectName(QStringLiteral("libraryPage"));
    auto *page = new QVBoxLayout(m_shown);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(m_content->spacing());
    m_content->addWidget(m_shown);
    if (m_tab == kFiles) {
        page->addWidget(new DocumentsView(m_services, m_shown));
    } else {
        page->addWidget(new KnowledgeView(m_services.store, m_shown));
        page->addWidget(notesGroup());
        refreshNotes();
    }
    // A tab chosen on the shown screen: its first frame is its finished one,
    // its lists' rows made and measured, rather than its lists growing to
    // their height a frame later.
    if (isVisible())
        Kit::showLaidOut(m_shown, m_content);
}

QWidget *LibraryView::notesGroup()
{
    // "Notas existentes": a group collapsed when first shown.
    m_notes = new QWidget(m_shown);
    m_notes->setObjectName(QStringLiteral("existingNotes"));
    auto *group = new QVBoxLayout(m_notes);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(0);
    m_notesHeader = new Kit::Disclosure(QStringLiteral("Notas existentes"), QStringLiteral("notesToggle"), m_notes);
    m_notesHeader->keepIn(m_notesOpen);
    group->addWidget(m_notesHeader);
    auto *body = new QWidget(m_notes);
    body->setObjectName(QStringLiteral("notesBody"));
    auto *rows = new QVBoxLayout(body);
    rows->setContentsMargins(18, 4, 0, 0);
    rows->setSpacing(0);
    // Folded away, the notes make no rows at all.
    m_noteRows = new Kit::LazyRows(
        QStringLiteral("noteList"), 0, 24,
        [this](qsizetype i) { return NoteRow{m_noteList.at(i).id, m_noteList.at(i).title}; },
        [this](const NoteRow &note, QWidget *parent) {
            Kit::RowButton *row = noteButton(note.title, parent);
            connect(row, &QPushButton::clicked, this, [this, id = note.id] {
                if (const WorkNote *now = firstWithId(m_noteList, id))
                    WorkspaceEditor::present(m_services.store, WorkspaceRecord(*now),
                                             m_services.store.world().activeSpaceID, this);
            });
            return row;
        },
        [](const NoteRow &note, const Kit::Ruler &ruler) {
            return ruler.buttonHeight(
                QStringLiteral("noteButton"), [] { return noteButton(QStringLiteral("Nota"), nullptr); }, note.title);
        },
        body);
    m_noteRows->setFill(false);
    rows->addWidget(m_noteRows);
    m_notesHeader->fold(body);
    group->addWidget(body);
    return m_notes;
}

void LibraryView::scheduleNotes()
{
    m_soon.request();
}

void LibraryView::refreshNotes()
{
    if (!m_notes)
        return;
    m_noteList.clear();
    for (const WorkNote &note : m_services.store.world().workspace().notes)
        if (!note.archived)
            m_noteList.append(note);
    m_noteRows->setRecords(m_noteList);
    m_notes->setVisible(!m_noteList.isEmpty());
}
