/*
 * Shows the active space's tables as a list of panels with an archive switch, and passes what the
 * user does on to the table editor or the store. A rebuild copies the matching tables into
 * `m_tables` and hands them to the lazy list, which gets a Row, a height and a widget through
 * three callbacks. The buttons keep just the table's id: opening and removal look it up in
 * `m_tables`, while changes to the archived flag run on the store's data. The store's change
 * signal schedules the next rebuild.
 */
#include "tables/views/tables_view.h"

#include "core/hashing.h"
#include "core/identity.h"
#include "records/reference.h"
#include "tables/table_list.h"
#include "shared/views/table_editor.h"
#include "ui/buttons.h"
#include "ui/controls.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "ui/lines_label.h"
#include "ui/panel.h"
#include "ui/text_size.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

// What a table's row shows and acts on.
struct TablesView::Row {
    QUuid id;
    QString title;
    QString counts;
    bool archive = false;
    // A field added to Row joins this comparison by itself, but has to be added to the hash below
    // by hand.
    bool operator==(const Row &) const = default;
    friend size_t qHash(const Row &r, size_t seed) { return Hashing::parts(seed, r.id, r.title, r.counts, r.archive); }
};

namespace {
// A table's row: its margins, the room between its title and its counts and
// beside its symbol, and how many lines its title takes at most.
constexpr int kRowMargin = 16;
constexpr int kTitleSpacing = 5;
constexpr int kSymbolSpacing = 6;
constexpr int kSymbol = 16;
constexpr int kTitleLines = 2;

// Both the height measurement and the button itself take their text from here, so the measured
// width fits the button shown.
QString flipText(bool archive) { return archive ? QStringLiteral("Repor") : QStringLiteral("Arquivar"); }

// The height of a table's row, from what it shows: its symbol and title
// over its counts, beside its buttons.
int rowHeight(const QString &title, const QString &counts, bool archive, const Kit::Ruler &ruler)
{
    // An archived table has no remove button. The default QSize is -1 by -1, so its height cannot
    // win the maximum at the end.
    const QSize remove = archive ? QSize() : ruler.button(QStringLiteral("Eliminar"));
    const QSize flip = ruler.button(flipText(archive));
    const QMargins margins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);
    // The width left for the title and counts once margins, gaps and buttons are taken. The
    // buttons named here have to match those `row` adds, or the title would be measured at a width
    // it does not get.
    const int open = archive ? ruler.rest(margins, Kit::Ruler::spacing(), {flip.width()})
                             : ruler.rest(margins, Kit::Ruler::spacing(), {remove.width(), flip.width()});
    const int symbol = Kit::textScaled(kSymbol);
    // The symbol and its gap come off the title's width: at an unscaled symbol, 300 leaves 300 -
    // 16 - 6 = 278.
    const int titleHeight =
        ruler.lines(title, Kit::font(Kit::TextStyle::headline), kTitleLines, open - symbol - kSymbolSpacing);
    const int face = Kit::Ruler::stacked(
        kTitleSpacing, {std::max(symbol, titleHeight), ruler.line(counts, Kit::TextStyle::caption).height()});
    // The taller of face and buttons decides: a face of 59 beside buttons of 30 gives 32 + 59 =
    // 91.
    return 2 * kRowMargin + std::max({face, remove.height(), flip.height()});
}
} // namespace

TablesView::TablesView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("tablesView"));
    // The command centre's content area scrolls: the list lies in it as
    // every section's content does.
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    auto *header = new QHBoxLayout;
    header->addWidget(Kit::plainLabel(QStringLiteral("Tabelas deste espaço"), Kit::TextStyle::boldTitle2, this));
    header->addStretch();
    m_archiveToggle = new Kit::Switch(QStringLiteral("Arquivo"), QStringLiteral("archiveToggle"), this);
    // The flag is stored before the rebuild, which filters by it. It lives in this view alone, so
    // no store change would bring the rebuild about.
    m_archiveToggle->bind([this] { return m_archive; }, [this](bool on) {
        m_archive = on;
        rebuild();
    });
    header->addWidget(m_archiveToggle);
    QPushButton *create = Kit::button(QStringLiteral("Nova tabela"), QStringLiteral("newTableButton"), this);
    // The new table starts without a title, which `TableMath::fault` refuses, and nothing is added
    // to the store here.
    connect(create, &QPushButton::clicked, this, [this] { openEditor(WorkTable(QString())); });
    header->addWidget(create);
    stack->addLayout(header);

    QLabel *lead = Kit::secondaryLabel(
        QStringLiteral("Inventários, orçamentos e informação à tua medida. Referências a clientes, projetos e "
                       "funcionários usam os registos existentes. Números, totais e cálculos simples funcionam offline."),
        Kit::TextStyle::body, this);
    lead->setWordWrap(true);
    stack->addWidget(lead);

    m_list = new Kit::LazyRows(
        QStringLiteral("tableList"), 16, 80,
        [this](qsizetype i) {
            // The index counts within `m_tables`, so that list and the records given to the lazy
            // list have to be the same.
            const WorkTable &t = m_tables.at(i);
            return Row{t.id, t.title, TableList::counts(t), m_archive};
        },
        [this](const Row &r, QWidget *parent) { return row(r, parent); },
        [](const Row &r, const Kit::Ruler &ruler) { return rowHeight(r.title, r.counts, r.archive, ruler); }, this);
    stack->addWidget(m_list);

    m_hint = Kit::secondaryLabel(QStringLiteral("Cria a primeira tabela. A vista em grelha das tarefas está na área "
                                                "Tarefas; não precisas de copiar tarefas para aqui."),
                                 Kit::TextStyle::body, this);
    m_hint->setObjectName(QStringLiteral("firstTableHint"));
    m_hint->setWordWrap(true);
    stack->addWidget(m_hint);
    stack->addStretch(1);

    connect(&m_store, &Store::worldChanged, this, &TablesView::scheduleRebuild);
    // Comes last because it uses `m_list` and `m_hint`, which are null until made above.
    rebuild();
}

void TablesView::scheduleRebuild()
{
    // `m_soon` has `rebuild` as its callback; the switch and the constructor call `rebuild`
    // directly instead.
    m_soon.request();
}

void TablesView::rebuild()
{
    const WorkspaceData data = m_store.world().workspace();
    // Replaced before `setRecords`, because the list's callback reads `m_tables` by index.
    m_tables = TableList::listed(data, m_archive);
    m_list->setRecords(m_tables);
    // Looks at the whole workspace rather than the filtered list: with a single, archived table
    // the normal list is empty, yet the hint stays hidden.
    m_hint->setVisible(data.tables.value_or(QList<WorkTable>()).isEmpty());
}

QWidget *TablesView::row(const Row &table, QWidget *parent)
{
    auto *row = new Kit::Panel(parent, 12);
    row->setObjectName(QStringLiteral("tableRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(kRowMargin, kRowMargin, kRowMargin, kRowMargin);

    // A row outlives commits that leave what it shows alone: its buttons act
    // on the table as the list holds it now, found by id.
    const QUuid id = table.id;
    auto *open = Kit::RowButton::withFace(QStringLiteral("openTableButton"), table.title, row);
    auto *label = new QVBoxLayout(open);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(kTitleSpacing);
    auto *titleLine = new QHBoxLayout;
    titleLine->setSpacing(kSymbolSpacing);
    titleLine->addWidget(Kit::symbolLabel(QStringLiteral("tablecells"), kSymbol, open));
    // A long title wraps to two lines and ends in "…": the row keeps its
    // buttons in the section, and grows with the lines.
    QLabel *title = new Kit::LinesLabel(table.title, Kit::font(Kit::TextStyle::headline), kTitleLines, open);
    title->setObjectName(QStringLiteral("tableTitle"));
    titleLine->addWidget(title, 1);
    label->addLayout(titleLine);
    QLabel *counts = Kit::secondaryLabel(table.counts, Kit::TextStyle::caption, open);
    counts->setObjectName(QStringLiteral("tableCounts"));
    label->addWidget(counts);
    open->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(open, &QPushButton::clicked, this, [this, id] {
        // When the table has left the current list the lookup gives null and the click does
        // nothing.
        if (const WorkTable *now = firstWithId(m_tables, id))
            openEditor(*now);
    });
    // The stretch gives the face the width the buttons leave, which is what `rowHeight` measures
    // the title against.
    line->addWidget(open, 1);

    // Removal just archives, so an archived table offers restoring alone.
    if (!table.archive) {
        QPushButton *remove = Kit::button(QStringLiteral("Eliminar"), QStringLiteral("deleteTableButton"), row);
        // The button's text is the same in each row; the description tells a screen reader which
        // table it belongs to.
        remove->setAccessibleDescription(table.title);
        Kit::setTextColor(remove, Kit::Color::red);
        connect(remove, &QPushButton::clicked, this, [this, id] {
            if (const WorkTable *now = firstWithId(m_tables, id))
                confirmRemoval(*now);
        });
        line->addWidget(remove);
    }
    QPushButton *flip = Kit::button(flipText(table.archive),
                                    table.archive ? QStringLiteral("restoreTableButton") : QStringLiteral("archiveTableButton"),
                                    row);
    // Inverts the flag the store holds at that moment, not the one this row was built with; an
    // unknown id changes nothing.
    connect(flip, &QPushButton::clicked, this,
            [this, id] { m_store.updateWorkspace([id](WorkspaceData &d) { TableList::toggleArchived(d, id); }); });
    line->addWidget(flip);
    return row;
}

void TablesView::openEditor(const WorkTable &table)
{
    auto *editor = new TableEditor(m_store, table, m_store.world().activeSpaceID, this);
    Kit::openSheet(editor);
}

void TablesView::confirmRemoval(const WorkTable &table)
{
    // Copied because `table` may refer into `m_tables`, which a rebuild can replace while the
    // alert is open.
    const QUuid id = table.id;
    // The view may be gone by the time the alert is answered; the pointer is then null and the
    // answer is dropped.
    QPointer<TablesView> self(this);
    Kit::alert(this, QStringLiteral("Eliminar esta tabela?"),
               QStringLiteral("A tabela fica no Arquivo e pode ser reposta. As ligações das páginas são preservadas."),
               {{QStringLiteral("Cancelar"), Kit::AlertRole::cancel, QStringLiteral("cancelRemovalButton")},
                {QStringLiteral("Eliminar"), Kit::AlertRole::destructive, QStringLiteral("confirmRemovalButton")}},
               [self, id](int button) {
                   // Button 1 is the second in the list above, "Eliminar". The flag is set rather
                   // than inverted, so a table archived in the meantime stays archived.
                   if (self && button == 1)
                       self->m_store.updateWorkspace([id](WorkspaceData &d) { TableList::archive(d, id); });
               });
}
