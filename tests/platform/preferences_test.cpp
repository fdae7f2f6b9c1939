// The settings as the user's files keep them, and what the desktop says
// about motion, read from the environment and GTK's own settings file.
#include "testing.h"

#include "platform/desktop_preferences.h"
#include "platform/memory_preferences.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <optional>
#include <sys/stat.h>

namespace {
// Gives the permission bits, set-id and sticky bits included, or -1 when stat fails. A missing
// path cannot pass for a private one: -1 equals none of the modes expected below, and -1 & 077 is
// 077, not 0.
int modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// A file that cannot be opened reads as empty, so a check that some text is absent proves
// something only next to one that other text is present.
QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Each setting under the key, and in the form, that earlier versions
// wrote: a user's settings file keeps working, and what is written now
// reads the same in it.
TEST(DesktopPreferences, EverySettingKeepsItsKeyAndItsFormInTheSettingsFile)
{
    const QString file = QSettings().fileName();
    EXPECT_TRUE(file.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
    QFile::remove(file);
    {
        // The inner scope matters: the destructor of QSettings writes pending changes out, so the
        // file is complete before DesktopPreferences is made.
        QSettings earlier; // as an earlier version left the file
        // The limit is left as text here, yet must come back as the number 7.
        earlier.setValue(QStringLiteral("ombrel.ai.dailyLimit.teravin.beta"), QStringLiteral("7"));
        earlier.setValue(QStringLiteral("ombrel.ai.model.teravin.beta"), QStringLiteral("gpt-4.1-mini"));
        earlier.setValue(QStringLiteral("ombrel.reminders.teravin.beta"), true);
        earlier.setValue(QStringLiteral("ombrel.calendars.root.teravin.beta"), QStringLiteral("/srv/agendas"));
        earlier.setValue(QStringLiteral("ombrel.calendars.access.teravin.beta"), QStringLiteral("granted"));
        earlier.setValue(QStringLiteral("ombrel.notifications.permission.teravin.beta"), QStringLiteral("refused"));
    }
    DesktopPreferences preferences;
    EXPECT_EQ(preferences.get(Setting::dailyRunLimit), 7);
    EXPECT_EQ(preferences.get(Setting::aiModel), QStringLiteral("gpt-4.1-mini"));
    EXPECT_TRUE(preferences.get(Setting::reminders));
    EXPECT_EQ(preferences.get(Setting::calendarRoot), QStringLiteral("/srv/agendas"));
    EXPECT_EQ(preferences.get(Setting::calendarAccess), Consent::granted);
    EXPECT_EQ(preferences.get(Setting::notifications), Consent::refused);

    preferences.set(Setting::dailyRunLimit, 12);
    preferences.set(Setting::reminders, false);
    preferences.set(Setting::calendarAccess, Consent::refused);
    // Consent::unasked has no written form. Setting it takes the key out of the file, which the
    // check for "ombrel.notifications" relies on.
    preferences.set(Setting::notifications, Consent::unasked); // forgotten: asked again
    // The file is read while preferences is still alive, so a set must have reached the disk by
    // the time it returns, not when the object goes.
    const QByteArray text = contents(file);
    // The model and the calendar root are not set again above, so their lines show that writing
    // one setting leaves the others in place. The closing newline makes the match exact: without
    // it "=12" would also be found in "=120".
    for (const char *line : {"ombrel.ai.dailyLimit.teravin.beta=12\n", "ombrel.ai.model.teravin.beta=gpt-4.1-mini\n",
                             "ombrel.reminders.teravin.beta=false\n", "ombrel.calendars.root.teravin.beta=/srv/agendas\n",
                             "ombrel.calendars.access.teravin.beta=refused\n"})
        EXPECT_TRUE(text.contains(line)) << line << text.constData();
    EXPECT_FALSE(text.contains("ombrel.notifications")) << text.constData();
    // A second object has to find the answer gone as well, not only the one that forgot it.
    EXPECT_EQ(DesktopPreferences().get(Setting::notifications), Consent::unasked);
    QFile::remove(file);
}

// What a settings file gives back (text, or a number of another kind) reads
// as the setting's type, or as its fallback when it is none of it.
TEST(Preferences, ReadsWhatIsKeptAsTheSettingsTypeOrItsFallback)
{
    MemoryPreferences preferences;
    // Puts one raw value under the setting's key, past set and its conversions, and reads it
    // through get. An invalid QVariant stands for a key that is absent. The map is cleared first,
    // so no row sees the value of the row before.
    const auto kept = [&](const auto &setting, const QVariant &value) {
        preferences.values.clear();
        if (value.isValid())
            preferences.values.insert(setting.key(), value);
        return preferences.get(setting);
    };
    // The fallback is 10. A number counts only when it is whole and fits an int: 3.0 reads as 3,
    // but 2.5 is not rounded and 1e12 is not cut down, so both give 10. Text follows the same
    // rule: "7" is 7, "2.5" is 10.
    const struct {
        QVariant kept;
        int read;
    } limits[] = {
        {QVariant(), 10}, {QStringLiteral("7"), 7}, {25, 25}, {3.0, 3},       {2.5, 10},
        {1e12, 10},       {QStringLiteral("muitos"), 10},   {QStringLiteral("2.5"), 10},
    };
    for (const auto &c : limits)
        EXPECT_EQ(kept(Setting::dailyRunLimit, c.kept), c.read) << c.kept.toString().toStdString();
    // Only the exact words count. "Granted" with a capital and a plain true both read as unasked,
    // so a value that is not understood never passes for consent.
    const struct {
        QVariant kept;
        Consent read;
    } answers[] = {
        {QVariant(), Consent::unasked},
        {QStringLiteral("granted"), Consent::granted},
        {QStringLiteral("refused"), Consent::refused},
        {QStringLiteral("Granted"), Consent::unasked},
        {true, Consent::unasked},
    };
    for (const auto &c : answers)
        EXPECT_EQ(kept(Setting::calendarAccess, c.kept), c.read) << c.kept.toString().toStdString();
    // Reminders are off unless kept as on, and the text "false" has to read as off although it is
    // not an empty string.
    EXPECT_FALSE(kept(Setting::reminders, QVariant()));
    EXPECT_TRUE(kept(Setting::reminders, QStringLiteral("true")));
    EXPECT_FALSE(kept(Setting::reminders, QStringLiteral("false")));
    EXPECT_EQ(kept(Setting::aiModel, QVariant()), QString());

    // Written in the form a settings file keeps.
    preferences.values.clear();
    // The answer is kept as a word rather than as the number of its enumerator, so the order of
    // the enumerators can change without altering what a kept answer means.
    preferences.set(Setting::calendarAccess, Consent::granted);
    preferences.set(Setting::dailyRunLimit, 12);
    EXPECT_EQ(preferences.values.value(Setting::calendarAccess.key()), QStringLiteral("granted"));
    EXPECT_EQ(preferences.values.value(Setting::dailyRunLimit.key()), 12);
    // Going back to unasked removes the key instead of storing a third word.
    preferences.set(Setting::calendarAccess, Consent::unasked);
    EXPECT_FALSE(preferences.values.contains(Setting::calendarAccess.key()));
}

// The settings file, like the data folder's files, is for its owner alone:
// made so, and narrowed when an earlier version left it open to others, as
// the program starts, before anything is written.
TEST(DesktopPreferences, TheSettingsFileIsForItsOwnerAlone)
{
    const QString file = QSettings().fileName();
    // The first round starts with no file, the second with one that group and others may read.
    // Removing the file first keeps the rounds apart.
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier ? "left readable by others" : "new");
        QFile::remove(file);
        if (earlier) {
            {
                // The temporary QSettings is destroyed at the end of the statement, which puts the
                // file on disk before its mode is changed.
                QSettings().setValue(Setting::aiModel.key(), QStringLiteral("gpt-4.1"));
            }
            // The mode is set outright because the one a new file gets depends on the umask of the
            // session.
            ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ReadOther));
            // Confirms the starting point: if the file were 0600 already, finding it 0600 later
            // would show nothing.
            ASSERT_EQ(modeOf(file), 0644);
            // The folder is opened to 0755 too, so the check on it starts from 055 in the group
            // and other bits and must end at 0.
            ASSERT_TRUE(QFile::setPermissions(QFileInfo(file).absolutePath(),
                                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                  QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                                  QFileDevice::ReadOther | QFileDevice::ExeOther));
            // Nothing is set through this object, so the narrowing cannot depend on a later write.
            const DesktopPreferences started;
            EXPECT_EQ(started.get(Setting::aiModel), QStringLiteral("gpt-4.1"));
            EXPECT_EQ(modeOf(file), 0600);
            // The mask keeps the group and other bits alone: 0755 & 077 is 055, 0700 & 077 is 0.
            // The owner's own bits on the folder are left open.
            EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()) & 077, 0);
        }
        // In the first round this write creates the file. The second write below checks the mode
        // again, as rewriting a settings file can put a new file in place of the old one.
        DesktopPreferences().set(Setting::dailyRunLimit, 5);
        EXPECT_EQ(modeOf(file), 0600);
        EXPECT_EQ(modeOf(QFileInfo(file).absolutePath()) & 077, 0);
        DesktopPreferences().set(Setting::dailyRunLimit, 6);
        EXPECT_EQ(modeOf(file), 0600);
        EXPECT_EQ(DesktopPreferences().get(Setting::dailyRunLimit), 6);
        // The value from before must outlive the narrowing and both writes. In the first round no
        // model was ever set, so it reads as empty.
        EXPECT_EQ(DesktopPreferences().get(Setting::aiModel), earlier ? QStringLiteral("gpt-4.1") : QString());
    }
    QFile::remove(file);
}

// Each case prepares the two sources, the variable and the GTK file, then asks a new object. A
// readable word in the environment settles the matter either way; otherwise GTK's file is asked,
// and with no usable answer there motion is not reduced.
TEST(DesktopPreferences, ReducedMotionComesFromTheEnvironmentThenFromGtk)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                           QStringLiteral("/gtk-3.0");
    // Opening a file for writing does not create its folder, so the folder has to exist first.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString gtk = folder + QStringLiteral("/settings.ini");
    // The GTK key has the opposite sense: animations false or 0 means reduced motion. Case and
    // outer spaces do not count in the variable (" Yes " asks), "off" wins over a GTK file that
    // turns animations off, and "talvez" counts as nothing said. The GTK key is heeded only under
    // [Settings].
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
        // The variable belongs to the whole process, so a case without one must unset it or it
        // would inherit the word of an earlier case.
        if (c.environment)
            qputenv("OMBREL_REDUCE_MOTION", *c.environment);
        else
            qunsetenv("OMBREL_REDUCE_MOTION");
        // Likewise for the file: a case with no GTK file must not find the last one.
        QFile::remove(gtk);
        if (c.gtkFile) {
            // The block closes the file, and so flushes it, before the settings are read;
            // otherwise the text could still be sitting in the buffer.
            QFile file(gtk);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*c.gtkFile);
        }
        EXPECT_EQ(DesktopPreferences().reducesMotion(), c.reduced);
    }
    // Later tests run in the same process and would otherwise see the last state left here.
    qunsetenv("OMBREL_REDUCE_MOTION");
    QFile::remove(gtk);
}
