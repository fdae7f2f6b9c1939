/*
 * Runs the googletest tests under a Qt application without a GUI.
 */
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "process.h"

int main(int argc, char **argv)
{
    prepareTestProcess();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
