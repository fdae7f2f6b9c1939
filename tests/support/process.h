#pragma once
// What every test program sets up before its application object exists.
#include <QCoreApplication>
#include <unistd.h>

#include "core/text.h"

inline void prepareTestProcess()
{
    // Test programs run in parallel: each gets its own settings file, so one
    // program's writes never race another's.
    const QByteArray base = qgetenv("XDG_CONFIG_HOME");
    const QByteArray own = (base.isEmpty() ? QByteArray("/tmp") : base) + "/test-" + QByteArray::number(qint64(::getpid()));
    qputenv("XDG_CONFIG_HOME", own);
    QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
    QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta"));
    Text::installDefaultLocale();
}
