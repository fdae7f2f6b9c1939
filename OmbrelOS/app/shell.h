#pragma once
// What the main window decides without a screen: when the welcome shows,
// when an old world gets its office layout, the status line and the
// identity that rebuilds the command centre.
#include "dashboard/sections.h"

#include <QString>
#include <QUuid>
#include <optional>

struct World;

namespace Shell {
// The living office's notice before anything has happened in it.
QString firstOfficeNotice();

// The welcome shows while the world says onboarding is not complete; a
// world that does not say (saved before the welcome existed) counts as done.
bool showsWelcome(const World &world);
// A world from before the campus that never had the standard office.
bool needsOfficeLayout(const World &world);
// The status line: while a restore runs, its progress, in either mode;
// while changes wait for their write, `saving` (empty when none waits);
// otherwise in the command centre the store's last message, or the
// standing text; in the living office its notice.
QString statusText(bool management, const QString &officeNotice, const std::optional<QString> &message,
                   const std::optional<QString> &progress = std::nullopt, const QString &saving = QString());
// The command centre is built afresh whenever this text changes: another
// space, another section to open at, or a new navigation.
QString dashboardIdentity(const std::optional<QUuid> &activeSpace, SectionId start, const QUuid &navigation);
} // namespace Shell
