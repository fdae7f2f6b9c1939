#include "platform/desktop_preferences.h"

#include "core/product.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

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
// The settings file for its owner alone before anything is written into
// it: made so when it is new, narrowed when an earlier version left it open
// to others. Settings rewrite the file in place of the old one and keep its
// rights.
void ownerOnly(const QString &path)
{
    Product::makeOwnerFolder(QFileInfo(path).absolutePath());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
    else
        Product::narrowToOwner(path);
}
} // namespace

DesktopPreferences::DesktopPreferences()
{
    const QString path = QSettings().fileName();
    if (QFileInfo::exists(path)) {
        Product::narrowToOwner(QFileInfo(path).absolutePath());
        Product::narrowToOwner(path);
    }
}

QVariant DesktopPreferences::stored(const QString &key) const { return QSettings().value(key); }

void DesktopPreferences::store(const QString &key, const QVariant &value)
{
    QSettings settings;
    ownerOnly(settings.fileName());
    if (value.isValid())
        settings.setValue(key, value);
    else
        settings.remove(key);
}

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
