#pragma once
// The one writer of the files the program makes outside its database
// (backups, exports, a saved attachment): a file is written whole or not at
// all, and a failure says why in the user's words.
#include <QByteArray>
#include <QString>

namespace WholeFile {
// Who may read the new file: the owner alone (what holds the user's data),
// or whoever the system's defaults let (a copy the user places elsewhere;
// a file it replaces keeps its own rights).
enum class Access { ownerOnly, systemDefault };

// Writes `bytes` to `path` through a new file renamed over the old one
// once every byte is on the disk, so the old file stays as it was on any
// failure and no half-written file is left. Throws WorkspaceError: a full
// disk (or a used-up quota) is said as such, "O disco está cheio: não foi
// possível escrever o ficheiro «path». Liberta espaço e tenta de novo.",
// any other failure with the system's reason.
void write(const QString &path, const QByteArray &bytes, Access access = Access::ownerOnly);
} // namespace WholeFile
