#include <QApplication>
#include <gtest/gtest.h>

#include "ui/kit.h"
#include "ui/qt_texts.h"
#include "process.h"

int main(int argc, char **argv)
{
    prepareTestProcess();
    // Offscreen, on a desktop's screen unless the run names a screen of its
    // own (the platform's default is smaller than the window's minimum).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" OMBREL_TESTS_DIR "/support/desktop-screen.json");
    QApplication app(argc, argv);
    // Every view is tested as the program shows it.
    Kit::applyTheme(app);
    Kit::installQtTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
