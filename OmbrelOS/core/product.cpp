#include "core/product.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Product {
QString name() { return QStringLiteral("Teravin Beta"); }
QString storage() { return QStringLiteral("Teravin-Beta"); }
QString keySuffix() { return QStringLiteral(".teravin.beta"); }
QString runLimitPreference() { return QStringLiteral("ombrel.ai.dailyLimit") + keySuffix(); }
QString modelPreference() { return QStringLiteral("ombrel.ai.model") + keySuffix(); }

QString baseDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + storage();
}

bool makeOwnerFolder(const QString &path)
{
    const QFileInfo folder(path);
    if (!folder.isDir() && QDir().mkpath(folder.absolutePath()))
        QDir().mkdir(path, ownerFolder);
    if (!QFileInfo(path).isDir())
        return false;
    QFile::setPermissions(path, ownerFolder);
    return true;
}
} // namespace Product
