#include <QApplication>
#include <QFontInfo>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

#include "ui/gtk_accessibility.h"
#include "ui/kit.h"
#include "ui/qt_texts.h"
#include "process.h"
#include "tests_dir.h"

int main(int argc, char **argv)
{
    prepareTestProcess();
    // Offscreen, on a desktop's screen unless the run names a screen of its
    // own (the platform's default is smaller than the window's minimum).
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen")
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + testsDir().toUtf8() + "/support/desktop-screen.json");
    // The fonts the views are laid out with are the tests' own choice, never
    // the machine's: DejaVu Sans unless the run names another set
    // (FONTCONFIG_FILE, with OMBREL_TEST_FONT the family it makes the
    // desktop's).
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE"))
        qputenv("FONTCONFIG_FILE", testsDir().toUtf8() + "/support/fonts/dejavu.conf");
    const QString family =
        qEnvironmentVariableIsEmpty("OMBREL_TEST_FONT") ? QStringLiteral("DejaVu Sans") : qEnvironmentVariable("OMBREL_TEST_FONT");
    // As the program starts: GTK, where a GTK desktop's theme loads it,
    // stays off the accessibility bus.
    auto gtkQuiet = std::make_unique<Kit::GtkOffTheAccessibilityBus>();
    QApplication app(argc, argv);
    gtkQuiet.reset();
    // A family that is not there would leave the views to whatever font
    // fontconfig falls back on, and every size check would judge that one.
    if (const QString got = QFontInfo(QApplication::font()).family(); got != family) {
        std::fprintf(stderr, "The tests' font is %s, not %s: is its package installed (scripts/install-deps)?\n",
                     qPrintable(got), qPrintable(family));
        return 2;
    }
    // The desktop's text size, as a desktop hands it to the program: 10.5
    // points (the body of 14 pixels the screens were drawn with), times
    // OMBREL_TEXT_SCALE for a user who chose larger text.
    QFont desktop = QApplication::font();
    const double scale = qEnvironmentVariableIsEmpty("OMBREL_TEXT_SCALE") ? 1.0 : qEnvironmentVariable("OMBREL_TEXT_SCALE").toDouble();
    desktop.setPointSizeF(10.5 * (scale > 0 ? scale : 1.0));
    QApplication::setFont(desktop);
    // Every view is tested as the program shows it.
    Kit::applyTheme(app);
    Kit::installQtTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
