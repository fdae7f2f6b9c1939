#pragma once
// Quick capture: a request or an idea jotted down from anywhere, kept as a
// new manual request in the active space's inbox.
#include "core/instant.h"

#include <QString>

struct World;
struct WorkspaceData;

namespace QuickCapture {
// "Vai para a Caixa de entrada de " and the active space's name, as stored.
QString caption(const World &world);
// A title counts once it holds something besides blanks and line breaks.
bool canSave(const QString &title);
// Appends one unprocessed manual request, title and detail exactly as
// typed and created at `now`, at the end of the space's inbox (saved by
// app/services/quick_capture.h).
void append(WorkspaceData &space, const QString &title, const QString &detail, Instant now);
} // namespace QuickCapture
