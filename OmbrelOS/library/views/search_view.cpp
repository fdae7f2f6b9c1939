#include "library/views/search_view.h"

#include "core/identity.h"
#include "editor/views/workspace_editor.h"
#include "library/search.h"
#include "ui/kit.h"
#include "ui/lazy_rows.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// One row of the results: a space's name, or a hit in it.
struct Row {
    QUuid spaceID;
    QString text;
    const Search::Hit *hit = nullptr; // null: the space's name
};
} // namespace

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
    m_rows = new Kit::LazyRows(QStringLiteral("searchResults"), 14, this);
    m_rows->setFocusAfter(m_field);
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
    auto groups = std::make_shared<QList<Search::Group>>(Search::results(m_store.world(), m_query));
    auto rows = std::make_shared<QList<Row>>();
    for (const Search::Group &group : std::as_const(*groups)) {
        rows->append({group.spaceID, group.name, nullptr});
        for (const Search::Hit &hit : group.hits)
            rows->append({group.spaceID, hit.text, &hit});
    }
    QList<QString> keys;
    keys.reserve(rows->size());
    // A row is known by its place; what it shows (and opens) is its stamp.
    for (qsizetype i = 0; i < rows->size(); ++i)
        keys.append(QString::number(i));
    const auto stamp = [rows](qsizetype i) {
        const Row &r = rows->at(i);
        QByteArray out = uuidText(r.spaceID).toUtf8() + '\x1f' + r.text.toUtf8();
        if (r.hit) {
            out += '\x1f' + QByteArray::number(int(r.hit->kind));
            if (r.hit->record)
                out += '\x1f' + uuidText(r.hit->record->id()).toUtf8();
        }
        return out;
    };
    m_rows->setVisible(!rows->isEmpty());
    m_rows->setRows(std::move(keys), stamp, [this, groups, rows](qsizetype index, QWidget *parent) -> QWidget * {
        const Row &r = rows->at(index);
        if (!r.hit) {
            QLabel *name = Kit::plainLabel(r.text, Kit::TextStyle::headline, parent);
            name->setObjectName(QStringLiteral("searchSpace"));
            return name;
        }
        if (r.hit->record) {
            QPushButton *button = Kit::button(r.text, QStringLiteral("searchHit"), parent);
            button->setFlat(true);
            button->setCursor(Qt::PointingHandCursor);
            // Sized to its text and placed at the leading edge.
            button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            button->installEventFilter(this);
            const QUuid spaceID = r.spaceID;
            const WorkspaceRecord record = *r.hit->record;
            connect(button, &QPushButton::clicked, this, [this, spaceID, record] { open(spaceID, record); });
            return button;
        }
        QLabel *text = Kit::plainLabel(r.text, Kit::TextStyle::body, parent);
        text->setObjectName(QStringLiteral("searchText"));
        text->setWordWrap(true);
        // A stop of the keyboard too, whose text the arrows select.
        text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        text->setFocusPolicy(Qt::StrongFocus);
        return text;
    });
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
    // The message names the space just opened, so it is set only when the
    // switch happened; a failed switch reports its own error.
    if (m_store.openSpace(spaceID))
        m_store.setMessage(Search::openedElsewhere(m_store.world().spaceName));
}
