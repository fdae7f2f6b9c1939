#pragma once
// The knowledge pages of a space as the library shows and stores them: the
// filtered list, the client line, the linked table, archiving, and the
// editor's save (one upsert by id into the target space's list).
#include "core/instant.h"
#include "world/world.h"

#include <QHash>
#include <QString>

namespace KnowledgePages {

QString commonLine(); // "Conhecimento comum do espaço"

// The space's pages, an absent list being empty.
QList<Knowledge> memory(const WorkspaceData &space);

// Pages whose `archived` equals `archive` and whose title followed directly
// by its text contains `query` (case ignored, accents not), in stored order.
QList<Knowledge> listed(const WorkspaceData &space, bool archive, const QString &query);

// The page's client name, or the common line when it has none or its
// client is gone (archived clients still count).
QString clientLine(const WorkspaceData &space, const Knowledge &page);
// The same for many pages: the space's clients looked up by id once.
class ClientLines {
public:
    explicit ClientLines(const WorkspaceData &space);
    QString of(const Knowledge &page) const;

private:
    QHash<QUuid, QString> m_names; // the first client of each id
};

// The space's table the page points to (archived tables included), if any.
std::optional<WorkTable> linkedTable(const WorkspaceData &space, const Knowledge &page);

// "<source> · 4 de mar. de 2026"
QString sourceLine(const Knowledge &page);
QString sourceLine(const QString &source, Instant date);

// Flips `archived` of the first page with the id and writes the list back.
void toggleArchived(WorkspaceData &space, const QUuid &id);

// A new page typed by the user: empty, confirmed, common, no table.
Knowledge blank(Instant now);

// Whether the editor may save: title and text not blank once trimmed.
bool canSave(const Knowledge &draft);

// Stores the draft into the space by id, with the pickers' values (UUID
// text, empty or not a UUID for none) as its client and table. Throws
// WorkspaceError when the space is gone.
void save(World &world, const QUuid &spaceID, Knowledge draft, const QString &client, const QString &table);

} // namespace KnowledgePages
