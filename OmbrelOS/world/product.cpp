/*
 * Builds the settings keys and data path from one shared suffix and folder name, so changing
 * either loses sight of what was stored before.
 */
#include "world/product.h"

#include <QStandardPaths>

namespace Product {
QString name() { return QStringLiteral("Teravin Beta"); }
QString storage() { return QStringLiteral("Teravin-Beta"); }
QString keySuffix() { return QStringLiteral(".teravin.beta"); }
// The suffix brings its own leading dot, giving "ombrel.ai.dailyLimit.teravin.beta".
QString runLimitPreference() { return QStringLiteral("ombrel.ai.dailyLimit") + keySuffix(); }
QString modelPreference() { return QStringLiteral("ombrel.ai.model") + keySuffix(); }

QString baseDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + storage();
}
} // namespace Product
