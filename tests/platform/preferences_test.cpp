// The settings as the user's files keep them, and what the desktop says
// about motion, read from the environment and GTK's own settings file.
#include "testing.h"

#include "platform/desktop_preferences.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <optional>

TEST(DesktopPreferences, ReadsAndWritesTheProgramsOwnSettingsFile)
{
    const QString key = QStringLiteral("ombrel.test.limit");
    QSettings().setValue(key, QStringLiteral("7")); // as an earlier run left it
    DesktopPreferences preferences;
    EXPECT_EQ(preferences.value(key).toInt(), 7);
    EXPECT_EQ(preferences.value(QStringLiteral("ombrel.test.absent"), 3), 3);

    preferences.setValue(key, 12);
    QSettings settings;
    settings.sync();
    EXPECT_EQ(settings.value(key).toInt(), 12);
    // In the file the application's names give, under its config folder.
    QFile file(settings.fileName());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("ombrel.test.limit=12"));
    EXPECT_TRUE(settings.fileName().startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    settings.remove(key);
}

TEST(DesktopPreferences, ReducedMotionComesFromTheEnvironmentThenFromGtk)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/gtk-3.0");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString gtk = folder + QStringLiteral("/settings.ini");
    struct Case {
        const char *name;
        std::optional<QByteArray> environment;
        std::optional<QByteArray> gtkFile;
        bool reduced;
    } cases[] = {
        {"nothing said", std::nullopt, std::nullopt, false},
        {"the environment asks", "1", std::nullopt, true},
        {"the environment in words", " Yes ", std::nullopt, true},
        {"the environment allows, GTK does not", "off", "[Settings]\ngtk-enable-animations=false\n", false},
        {"an unreadable word leaves it to GTK", "talvez", "[Settings]\ngtk-enable-animations=0\n", true},
        {"GTK turns animations off", std::nullopt, "[Settings]\ngtk-enable-animations=false\n", true},
        {"GTK keeps them on", std::nullopt, "[Settings]\ngtk-enable-animations=true\n", false},
        {"GTK says nothing readable", std::nullopt, "[Settings]\ngtk-enable-animations=talvez\n", false},
        {"another section", std::nullopt, "[Outra]\ngtk-enable-animations=false\n", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.environment)
            qputenv("OMBREL_REDUCE_MOTION", *c.environment);
        else
            qunsetenv("OMBREL_REDUCE_MOTION");
        QFile::remove(gtk);
        if (c.gtkFile) {
            QFile file(gtk);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.gtkFile);
        }
        EXPECT_EQ(DesktopPreferences().reducesMotion(), c.reduced);
    }
    qunsetenv("OMBREL_REDUCE_MOTION");
    QFile::remove(gtk);
}
