/*
 * Reads and changes the optional list of knowledge pages held in a space's data. memory hands out
 * the list by value, with an absent one read as empty; listed filters it for display, while
 * toggleArchived and save change their own list and must assign it back to the space. ClientLines
 * and linkedTable resolve the ids a page carries, and an id that leads nowhere gives the common
 * line or no table.
 */
#include "library/knowledge_pages.h"

#include <algorithm>

#include "core/date_text.h"
#include "core/identity.h"
#include "core/text.h"
#include "records/reference.h"

namespace KnowledgePages {

QString commonLine() { return QStringLiteral("Conhecimento comum do espaço"); }

QList<Knowledge> memory(const WorkspaceData &space) { return space.knowledge.value_or(QList<Knowledge>()); }

QList<Knowledge> listed(const WorkspaceData &space, bool archive, const QString &query)
{
    const QList<Knowledge> all = memory(space);
    // Every page listed: the stored list itself, shared rather than copied
    // page by page.
    if (query.isEmpty() && std::all_of(all.cbegin(), all.cend(), [archive](const Knowledge &p) { return p.archived == archive; }))
        return all;
    QList<Knowledge> out;
    for (const Knowledge &page : all)
        if (page.archived == archive && (query.isEmpty() || Text::containsFolded(page.title + page.text, query)))
            out.append(page);
    return out;
}

QString clientLine(const WorkspaceData &space, const Knowledge &page) { return ClientLines(space).of(page); }

ClientLines::ClientLines(const WorkspaceData &space)
{
    const QList<WorkClient> clients = space.clients.value_or(QList<WorkClient>());
    // insert would replace an earlier entry, so the test is what keeps the first client when an id
    // occurs twice.
    for (const WorkClient &c : clients)
        if (!m_names.contains(c.id))
            m_names.insert(c.id, c.name);
}

QString ClientLines::of(const Knowledge &page) const
{
    if (page.clientID)
        if (const auto name = m_names.constFind(*page.clientID); name != m_names.cend())
            return *name;
    return commonLine();
}

std::optional<WorkTable> linkedTable(const WorkspaceData &space, const Knowledge &page)
{
    // The local list keeps the found table alive until it is copied into the result.
    const QList<WorkTable> tables = space.tables.value_or(QList<WorkTable>());
    if (const WorkTable *table = firstWithId(tables, page.tableID))
        return *table;
    return std::nullopt;
}

QString sourceLine(const Knowledge &page) { return sourceLine(page.source, page.date); }

QString sourceLine(const QString &source, Instant date) { return source + QStringLiteral(" · ") + Text::abbreviatedDate(date); }

void toggleArchived(WorkspaceData &space, const QUuid &id)
{
    QList<Knowledge> pages = memory(space);
    for (Knowledge &page : pages) {
        if (page.id == id) {
            page.archived = !page.archived;
            break;
        }
    }
    // Without this the flip would stay in the local list. An unknown id writes the pages back
    // unchanged, and an absent list becomes an empty one.
    space.knowledge = pages;
}

Knowledge blank(Instant now) { return Knowledge(QString(), QString(), now); }

bool canSave(const Knowledge &draft) { return !draft.title.trimmed().isEmpty() && !draft.text.trimmed().isEmpty(); }

void save(World &world, const QUuid &spaceID, Knowledge draft, const QString &client, const QString &table)
{
    // The pickers' values replace whatever ids the draft came with, so clearing a picker removes
    // the link.
    draft.tableID = parseUuid(table);
    draft.clientID = parseUuid(client);
    world.editWorkspace(spaceID, [&](WorkspaceData &space) {
        // The list is read inside the edit, so the upsert starts from the pages the space holds
        // then and leaves the others as they are.
        QList<Knowledge> pages = memory(space);
        upsert(pages, draft);
        space.knowledge = pages;
    });
}

} // namespace KnowledgePages
