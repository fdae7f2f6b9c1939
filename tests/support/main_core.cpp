#include <QCoreApplication>
#include <gtest/gtest.h>

#include "records/text.h"

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Teravin"));
    QCoreApplication::setApplicationName(QStringLiteral("Teravin Beta"));
    Text::installDefaultLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
