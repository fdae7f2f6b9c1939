/*
 * Builds a manual inbox request from typed text; append does not test the title itself, so callers
 * ask canSave first.
 */
#include "app/quick_capture.h"

#include "world/world.h"

namespace QuickCapture {

QString caption(const World &world) { return QStringLiteral("Vai para a Caixa de entrada de ") + world.spaceName; }

bool canSave(const QString &title) { return !title.trimmed().isEmpty(); }

void append(WorkspaceData &space, const QString &title, const QString &detail, Instant now)
{
    space.inbox.append(WorkInbox(title, now, detail, WorkInbox::manualSource()));
}

} // namespace QuickCapture
