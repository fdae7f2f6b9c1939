/*
 * Fixes this edition's names, derives the data folder's path from storage(), and makes folders or
 * cuts their rights down to the owner's.
 */
#include "core/product.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Product {
QString name() { return QStringLiteral("Teravin Beta"); }
QString storage() { return QStringLiteral("Teravin-Beta"); }
QString keySuffix() { return QStringLiteral(".teravin.beta"); }

QString baseDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + storage();
}

bool makeOwnerFolder(const QString &path)
{
    const QFileInfo folder(path);
    // mkpath makes only the parents, with default rights; the last folder gets its mode as it is
    // made.
    if (!folder.isDir() && QDir().mkpath(folder.absolutePath()))
        QDir().mkdir(path, ownerFolder);
    // Asked through a fresh QFileInfo, as `folder` may keep its cached answer from before the
    // mkdir.
    if (!QFileInfo(path).isDir())
        return false;
    narrowToOwner(path);
    return true;
}

void narrowToOwner(const QString &path)
{
    // Qt reports the owner's rights twice (as owner and as user); both kept.
    constexpr QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                             | QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
    const QFileDevice::Permissions now = QFile::permissions(path);
    // 0755 becomes 0700; 0500 has nothing to remove and is not touched.
    if (now & ~own)
        QFile::setPermissions(path, now & own);
}
} // namespace Product
