#include "library/views/search_view.h"

#include "core/hashing.h"
#include "core/identity.h"
#include "shared/views/workspace_editor.h"
#include "library/search.h"
#include "platform/background.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// One row of the results: a space's name, or a hit in it, as it shows and
// what it opens.
struct SearchView::Row {
    QUuid spaceID;
    QString text;
    std::optional<Search::Hit::Kind> kind; // none: the space's name
    std::optional<QUuid> recordID;         // a task, project or note, which opens
    bool operator==(const Row &) const = default;
    friend size_t qHash(const Row &r, size_t seed)
    {
        return Hashing::parts(seed, r.spaceID, r.text, r.kind ? int(*r.kind) : -1, r.recordID.value_or(QUuid()));
    }
};

namespace {
// The height of a row of the results, from what it shows: a space's name on
// a line, a record to open as a flat button, or a text wrapped at words.
int rowHeight(const QString &text, bool space, bool record, const Kit::Ruler &ruler)
{
    if (space)
        return ruler.line(text, Kit::TextStyle::headline).height();
    if (record)
        return ruler.buttonHeight(
            QStringLiteral("searchHit"),
            [] {
                QPushButton *button = Kit::button(QStringLiteral("Tarefa"), QString());
                button->setFlat(true);
                return button;
            },
            text);
    return ruler.selectable(text, Kit::font(Kit::TextStyle::body), ruler.width());
}
} // namespace

// The results of one search, and its rows.
struct SearchView::Shown {
    QList<Search::Group> groups;
    QList<Row> rows;
};

SearchView::SearchView(Store &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    setObjectName(QStringLiteral("searchView"));
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(14);

    const QString placeholder = QStringLiteral("Pesquisar tarefas, projetos, notas, clientes e conhecimento");
    m_field = Kit::name(new QLineEdit(this), QStringLiteral("searchField"), placeholder);
    m_field->setPlaceholderText(placeholder);
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &t) {
        m_query = t;
        rebuild();
    });
    stack->addWidget(m_field);
    QLabel *scope = Kit::secondaryLabel(
        QStringLiteral("Pesquisa apenas neste espaço e, no gabinete pessoal, nos espaços autorizados para o briefing."),
        Kit::TextStyle::caption, this);
    scope->setWordWrap(true);
    stack->addWidget(scope);

    // Each space's name and each row are items of the one column, 14 apart.
    // They come right after the field in the keyboard's order, made before them.
    m_rows = new Kit::LazyRows(
        QStringLiteral("searchResults"), 14, 24, [this](qsizetype i) { return m_shown->rows.at(i); },
        [this](const Row &r, QWidget *parent) { return row(r, parent); },
        [](const Row &r, const Kit::Ruler &ruler) { return rowHeight(r.text, !r.kind, bool(r.recordID), ruler); }, this);
    m_rows->hide();
    stack->addWidget(m_rows);
    stack->addStretch(1);

    connect(&m_store, &Store::worldChanged, this, &SearchView::scheduleRebuild);
}

void SearchView::scheduleRebuild()
{
    m_soon.request();
}

void SearchView::rebuild()
{
    // Fewer records than this are searched at once (a few milliseconds);
    // more on a worker, the window answering meanwhile.
    constexpr qsizetype kSearchedAtOnce = 4000;
    const World &world = m_store.world();
    const quint64 asked = ++m_asked;
    if (!Search::searches(m_query) || Search::scope(world) <= kSearchedAtOnce) {
        m_searching = false;
        showResults(Search::results(world, m_query));
        return;
    }
    m_searching = true;
    runInBackground<QList<Search::Group>>(
        this, [world = World(world), query = m_query] { return Search::results(world, query); },
        [this, asked](QList<Search::Group> groups) {
            if (asked != m_asked)
                return;
            m_searching = false;
            showResults(std::move(groups));
        });
}

void SearchView::showResults(QList<Search::Group> groups)
{
    auto shown = std::make_shared<Shown>();
    shown->groups = std::move(groups);
    // A row is known by its place, and made again when what it shows or
    // opens changes.
    for (const Search::Group &group : std::as_const(shown->groups)) {
        shown->rows.append({group.spaceID, group.name, std::nullopt, std::nullopt});
        for (const Search::Hit &hit : group.hits)
            shown->rows.append({group.spaceID, hit.text, hit.kind,
                                hit.record ? std::optional<QUuid>(hit.record->id()) : std::nullopt});
    }
    QList<QString> keys;
    keys.reserve(shown->rows.size());
    for (qsizetype i = 0; i < shown->rows.size(); ++i)
        keys.append(QString::number(i));
    m_rows->setVisible(!shown->rows.isEmpty());
    m_shown = std::move(shown);
    m_rows->setRows(keys);
}

QWidget *SearchView::row(const Row &r, QWidget *parent)
{
    if (!r.kind) {
        QLabel *name = Kit::plainLabel(r.text, Kit::TextStyle::headline, parent);
        name->setObjectName(QStringLiteral("searchSpace"));
        return name;
    }
    if (r.recordID) {
        // Sized to its text at the leading edge of a row as wide as the list.
        auto *line = new QWidget(parent);
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        QPushButton *button = Kit::button(r.text, QStringLiteral("searchHit"), line);
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->installEventFilter(this);
        connect(button, &QPushButton::clicked, this, [this, spaceID = r.spaceID, id = *r.recordID] {
            if (const WorkspaceRecord *record = found(spaceID, id))
                open(spaceID, WorkspaceRecord(*record));
        });
        h->addWidget(button);
        h->addStretch(1);
        return line;
    }
    QLabel *text = Kit::plainLabel(r.text, Kit::TextStyle::body, parent);
    text->setObjectName(QStringLiteral("searchText"));
    text->setWordWrap(true);
    // A stop of the keyboard too, whose text the arrows select.
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text->setFocusPolicy(Qt::StrongFocus);
    return text;
}

const WorkspaceRecord *SearchView::found(const QUuid &spaceID, const QUuid &recordID) const
{
    for (const Search::Group &group : m_shown->groups)
        if (group.spaceID == spaceID)
            for (const Search::Hit &hit : group.hits)
                if (hit.record && hit.record->id() == recordID)
                    return &*hit.record;
    return nullptr;
}

// Return and Enter open a result as Space does.
bool SearchView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (auto *button = qobject_cast<QPushButton *>(watched); button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SearchView::open(const QUuid &spaceID, const WorkspaceRecord &record)
{
    const World &world = m_store.world();
    if (world.isActive(spaceID)) {
        // A result row outlives changes that leave its text alone.
        if (const std::optional<WorkspaceRecord> now = Search::stored(world.workspace(), record))
            WorkspaceEditor::present(m_store, *now, world.activeSpaceID, this);
        return;
    }
    // The message names the space just opened, so it is set only once the
    // switch is written (this screen may be gone by then); a failed switch
    // reports its own error.
    if (m_store.openSpace(spaceID))
        m_store.whenWritten(&m_store, [&store = m_store](bool written) {
            if (written)
                store.setMessage(Search::openedElsewhere(store.world().spaceName));
        });
}
