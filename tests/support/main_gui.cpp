#include <QApplication>
#include <gtest/gtest.h>

#include "ui/kit.h"
#include "ui/qt_texts.h"
#include "process.h"

int main(int argc, char **argv)
{
    prepareTestProcess();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // Every view is tested as the program shows it.
    Kit::applyTheme(app);
    Kit::installQtTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
