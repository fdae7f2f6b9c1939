#pragma once
// The rules of a space's attached files: which are listed, the import of a
// file from disk within the size limits, archiving, and the copy written
// back to disk. Every function works on a space's records or on files; the
// screens commit the changes through the store.
#include "core/instant.h"
#include "world/workspace.h"

#include <QString>

namespace Attachments {

inline constexpr qint64 maxFileBytes = 1'048'576;    // one attachment
inline constexpr qint64 maxSpaceBytes = 20'971'520;  // all of a space's, archived included

QString fileTooLarge();   // "Nesta beta, cada anexo pode ter no máximo 1 MB."
QString spaceFull();      // "Este espaço atingiu o limite de 20 MB de anexos."

// The space's attachments, an absent list being empty.
QList<WorkAttachment> all(const WorkspaceData &space);

// The attachments shown for the archive switch, the project picker's value
// (UUID text, or empty for every project) and the name query, in stored
// order.
QList<WorkAttachment> listed(const WorkspaceData &space, bool archive, const QString &project, const QString &query);

// Bytes held by all of the space's attachments, archived ones included.
qint64 spaceBytes(const WorkspaceData &space);

// Reads the file at `path` into a new attachment named after its last path
// component, for the project whose UUID text is `project` (none when empty
// or not a UUID). Only a regular file is read, and never more than one byte
// past the limits, which apply to the bytes read. Throws WorkspaceError.
WorkAttachment readFile(const QString &path, const WorkspaceData &space, const QString &project, Instant now);

// Appends the attachment, making the list when it is absent.
void append(WorkspaceData &space, const WorkAttachment &attachment);

// Flips `archived` of the first attachment with the id; nothing without one.
void toggleArchived(WorkspaceData &space, const QUuid &id);

// Writes the bytes to `path` whole or not at all (WholeFile::write): a
// full disk is said as such. Throws WorkspaceError.
void exportTo(const WorkAttachment &attachment, const QString &path);

// The file name a save panel proposes for a stored name: its last path
// component without control characters; empty when nothing usable is left.
QString proposedName(const QString &storedName);

// "12 KB · 4 de mar. de 2026": the size in decimal units and the import day.
QString sizeText(qint64 bytes);
QString sizeAndDate(const WorkAttachment &attachment);

} // namespace Attachments
