#include <QCoreApplication>
#include <gtest/gtest.h>
#include <unistd.h>

#include "records/text.h"

int main(int argc, char **argv)
{
    // Test programs run in parallel: each gets its own settings file, so one
    // program's writes never race another's.
    {
        const QByteArray base = qgetenv("XDG_CONFIG_HOME");
        const QByteArray own = (base.isEmpty() ? QByteArray("/tmp") : base) + "/test-" + QByteArray::number(qint64(::getpid()));
        qputenv("XDG_CONFIG_HOME", own);
    }
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
    QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta"));
    Text::installDefaultLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
