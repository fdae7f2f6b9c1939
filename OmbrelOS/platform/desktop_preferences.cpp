#include "platform/desktop_preferences.h"

#include <QSettings>
#include <QStandardPaths>
#include <optional>

namespace {
std::optional<bool> flag(QString text)
{
    text = text.trimmed().toLower();
    if (text == u"1" || text == u"true" || text == u"yes" || text == u"on")
        return true;
    if (text == u"0" || text == u"false" || text == u"no" || text == u"off")
        return false;
    return std::nullopt;
}
} // namespace

QVariant DesktopPreferences::stored(const QString &key) const { return QSettings().value(key); }

void DesktopPreferences::setValue(const QString &key, const QVariant &value) { QSettings().setValue(key, value); }

bool DesktopPreferences::reducesMotion() const
{
    if (qEnvironmentVariableIsSet("OMBREL_REDUCE_MOTION"))
        if (const auto on = flag(qEnvironmentVariable("OMBREL_REDUCE_MOTION")))
            return *on;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        return false;
    const QSettings gtk(config + QStringLiteral("/gtk-3.0/settings.ini"), QSettings::IniFormat);
    const QVariant animations = gtk.value(QStringLiteral("Settings/gtk-enable-animations"));
    if (animations.isValid())
        if (const auto on = flag(animations.toString()))
            return !*on;
    return false;
}
