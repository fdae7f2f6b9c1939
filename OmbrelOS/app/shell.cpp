/*
 * Computes the main window's choices from the arguments alone and keeps no state between calls.
 */
#include "app/shell.h"

#include "core/identity.h"
#include "dashboard/sections.h"
#include "world/world.h"

namespace Shell {

QString firstOfficeNotice()
{
    return QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas.");
}

// An absent flag compares unequal to false, so only a stored false shows the welcome.
bool showsWelcome(const World &world) { return world.onboardingComplete == std::optional<bool>(false); }

bool needsOfficeLayout(const World &world) { return !world.spaces && !world.officeVersion; }

QString statusText(bool management, const QString &officeNotice, const std::optional<QString> &message,
                   const std::optional<QString> &progress, const QString &saving)
{
    // The order of the returns is the ranking: with both progress and `saving` present, progress
    // is shown.
    if (progress)
        return *progress;
    if (!saving.isEmpty())
        return saving;
    if (!management)
        return officeNotice;
    return message.value_or(QStringLiteral("Dados de trabalho locais · equipa independente"));
}

QString dashboardIdentity(const std::optional<QUuid> &activeSpace, SectionId start, const QUuid &navigation)
{
    // Without an active space the first part is empty and the text starts with the dash.
    return (activeSpace ? uuidText(*activeSpace) : QString()) + QLatin1Char('-') + Sections::title(start) +
           QLatin1Char('-') + uuidText(navigation);
}

} // namespace Shell
