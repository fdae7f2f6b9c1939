// On GNOME, XFCE and the other GTK desktops Qt loads its GTK platform theme
// by itself, and with it GTK. The program there still opens Qt's own file
// panel, in Portuguese, never GTK's chooser; and a screen reader finds the
// program once on the accessibility bus, not beside a second, empty
// application that GTK's own bridge would register for it.
#include "testing.h"
#include "assistive.h"
#include "drive.h"
#include "need.h"

#include "ui/file_panels.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QFileDialog>
#include <QLineEdit>
#include <QSet>
#include <dlfcn.h>
#include <unistd.h>

namespace {

// The applications the accessibility registry lists for this process.
int accessibleApplicationsOfThisProcess()
{
    QDBusReply<QString> address = QDBusConnection::sessionBus().call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus"),
        QStringLiteral("GetAddress")));
    if (!address.isValid())
        return -1;
    QDBusConnection bus = QDBusConnection::connectToBus(address.value(), QStringLiteral("gtkDesktopTest"));
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.a11y.atspi.Registry"), QStringLiteral("/org/a11y/atspi/accessible/root"),
        QStringLiteral("org.a11y.atspi.Accessible"), QStringLiteral("GetChildren")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return -1;
    QSet<QString> owners;
    const QDBusArgument children = reply.arguments().constFirst().value<QDBusArgument>();
    children.beginArray();
    while (!children.atEnd()) {
        QString name;
        QDBusObjectPath path;
        children.beginStructure();
        children >> name >> path;
        children.endStructure();
        owners.insert(name);
    }
    children.endArray();
    int mine = 0;
    for (const QString &owner : std::as_const(owners))
        if (bus.interface()->servicePid(owner).value() == uint(getpid()))
            ++mine;
    return mine;
}

} // namespace

TEST(GtkDesktop, TheFilePanelIsQtsOwnAndTheProgramIsOneAccessibleApplication)
{
    if (!qEnvironmentVariableIsSet(assistive::childMark())) {
        // A GNOME session as Qt sees it, in the run on a display of its own;
        // Qt chooses its theme itself.
        const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP"), theme = qgetenv("QT_QPA_PLATFORMTHEME");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qunsetenv("QT_QPA_PLATFORMTHEME");
        assistive::bridged();
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        if (!theme.isEmpty())
            qputenv("QT_QPA_PLATFORMTHEME", theme);
        return;
    }
    if (!assistive::bridged())
        return;
    ASSERT_NE(dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_NOLOAD), nullptr)
        << "Qt did not load its GTK theme (qt6-gtk-platformtheme; scripts/install-deps installs it)";

    QWidget window;
    window.resize(800, 600);
    window.show();
    drive::settle();
    QPointer<QFileDialog> panel = Kit::saveFilePanel(&window, QStringLiteral("Exportar cópia"),
                                                     QStringLiteral("exportPanel"), QStringLiteral("copia.json"), {});
    drive::until([&] { return panel && panel->isVisible(); }, 5000, "the file panel to show");
    ASSERT_TRUE(panel);
    // Qt's own, drawn by Qt on the screen, with its Portuguese name field.
    EXPECT_TRUE(panel->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_FALSE(panel->testAttribute(Qt::WA_DontShowOnScreen));
    auto *name = need<QLineEdit>(panel, QStringLiteral("fileNameEdit"));
    EXPECT_TRUE(name->isVisible());
    EXPECT_EQ(name->text(), QStringLiteral("copia.json"));
    panel->reject();

    // Qt's bridge registers as the window shows; GTK's, had it come up,
    // would have registered as GTK started. The registry answers late on
    // a busy machine: waited for as long as one may need.
    int listed = 0;
    drive::until([&] { return (listed = accessibleApplicationsOfThisProcess()) >= 1; }, 60000,
                 "the program on the accessibility bus");
    EXPECT_EQ(listed, 1);
}
