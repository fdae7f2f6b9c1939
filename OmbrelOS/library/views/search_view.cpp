#include "library/views/search_view.h"

#include "shared/views/workspace_editor.h"
#include "library/search.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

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

    m_results = new QVBoxLayout;
    m_results->setContentsMargins(0, 0, 0, 0);
    m_results->setSpacing(14);
    stack->addLayout(m_results);
    stack->addStretch(1);

    connect(&m_store, &Store::worldChanged, this, &SearchView::scheduleRebuild);
}

void SearchView::scheduleRebuild()
{
    m_soon.request();
}

void SearchView::rebuild()
{
    // The rows are built into a fresh hidden column that then replaces the
    // old one whole: no row is shown, laid out or deleted one at a time.
    auto *column = new QWidget(this);
    column->setObjectName(QStringLiteral("searchResults"));
    column->hide();
    auto *rows = new QVBoxLayout(column);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(14);
    for (const Search::Group &group : Search::results(m_store.world(), m_query)) {
        QLabel *name = Kit::plainLabel(group.name, Kit::TextStyle::headline, column);
        name->setObjectName(QStringLiteral("searchSpace"));
        rows->addWidget(name);
        for (const Search::Hit &hit : group.hits) {
            if (hit.record) {
                // Sized to its text and placed at the leading edge.
                QPushButton *button = Kit::button(hit.text, QStringLiteral("searchHit"), column);
                button->setFlat(true);
                button->setCursor(Qt::PointingHandCursor);
                const QUuid spaceID = group.spaceID;
                const WorkspaceRecord record = *hit.record;
                connect(button, &QPushButton::clicked, this, [this, spaceID, record] { open(spaceID, record); });
                rows->addWidget(button, 0, Qt::AlignLeft);
            } else {
                QLabel *text = Kit::plainLabel(hit.text, Kit::TextStyle::body, column);
                text->setObjectName(QStringLiteral("searchText"));
                text->setWordWrap(true);
                text->setTextInteractionFlags(Qt::TextSelectableByMouse);
                rows->addWidget(text);
            }
        }
    }
    if (m_column) {
        m_column->hide();
        m_column->deleteLater();
    }
    m_results->addWidget(column);
    column->setVisible(rows->count() > 0);
    m_column = column;
}

void SearchView::open(const QUuid &spaceID, const WorkspaceRecord &record)
{
    const World &world = m_store.world();
    if (world.isActive(spaceID)) {
        WorkspaceEditor::present(m_store, record, world.activeSpaceID, this);
        return;
    }
    // The message names the space just opened, so it is set only when the
    // switch happened; a failed switch reports its own error.
    if (m_store.openSpace(spaceID))
        m_store.setMessage(Search::openedElsewhere(m_store.world().spaceName));
}
