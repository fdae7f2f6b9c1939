#include "app/shell.h"

#include "core/identity.h"
#include "world/world.h"

namespace Shell {

QString todaySection() { return QStringLiteral("Hoje"); }
QString searchSection() { return QStringLiteral("Pesquisa"); }

QString firstOfficeNotice()
{
    return QStringLiteral("Clica no chão para caminhar. Clica numa personagem para abrir as suas ferramentas.");
}

bool showsWelcome(const World &world) { return world.onboardingComplete == std::optional<bool>(false); }

bool needsOfficeLayout(const World &world) { return !world.spaces && !world.officeVersion; }

QString statusText(bool management, const QString &officeNotice, const std::optional<QString> &message,
                   const std::optional<QString> &progress)
{
    if (progress)
        return *progress;
    if (!management)
        return officeNotice;
    return message.value_or(QStringLiteral("Dados de trabalho locais · equipa independente"));
}

QString dashboardIdentity(const std::optional<QUuid> &activeSpace, const QString &start, const QUuid &navigation)
{
    return (activeSpace ? uuidText(*activeSpace) : QString()) + QLatin1Char('-') + start + QLatin1Char('-') +
           uuidText(navigation);
}

} // namespace Shell
