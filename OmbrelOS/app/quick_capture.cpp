#include "app/quick_capture.h"

#include "world/store.h"

namespace QuickCapture {

QString caption(const World &world) { return QStringLiteral("Vai para a Caixa de entrada de ") + world.spaceName; }

bool canSave(const QString &title) { return !title.trimmed().isEmpty(); }

bool save(Store &store, const QString &title, const QString &detail)
{
    if (!canSave(title))
        return false;
    const WorkInbox request(title, store.now(), detail, WorkInbox::manualSource());
    return store.updateWorkspace([&](WorkspaceData &data) { data.inbox.append(request); });
}

} // namespace QuickCapture
