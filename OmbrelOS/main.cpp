#include <QApplication>

#include "agents/services/runner.h"
#include "platform/desktop_preferences.h"
#include "platform/keychain_secret_store.h"
#include "agents/services/openai_gateway.h"
#include "platform/imap_socket_factory.h"
#include "platform/qt_http_client.h"
#include "platform/qt_imap_socket.h"
#include "ui/brand.h"
#include "ui/gtk_accessibility.h"
#include "ui/kit.h"
#include "ui/qt_texts.h"
#include "app/views/calendar_access.h"
#include "app/views/main_window.h"
#include "app/views/notification_access.h"
#include "calendar/services/bridge.h"
#include "calendar/services/folder_calendar_store.h"
#include "calendar/services/reminders.h"
#include "core/folder_owner.h"
#include "core/instant.h"
#include "core/text.h"
#include "core/product.h"
#include "platform/end_signals.h"
#include "platform/single_instance.h"
#include "world/store.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>

namespace {
// Until the application object exists, a fatal message means that no
// window system could be reached.
bool windowSystemReached = false;

QString noDisplayText()
{
    return QStringLiteral("Não foi possível ligar a um ecrã gráfico, e o %1 precisa de um para abrir a janela. "
                          "Abre-o dentro de uma sessão gráfica, ou confirma as variáveis de ambiente DISPLAY (X11) "
                          "ou WAYLAND_DISPLAY (Wayland) e, se estiver definida, QT_QPA_PLATFORM.")
        .arg(Product::name());
}

void tell(const QString &text)
{
    const QByteArray bytes = text.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

// The program writes no log: Qt's and the libraries' messages go nowhere.
// Only a fatal one, which ends the program, is told on standard error, in
// words the user can act on, with Qt's own words as the detail (Qt's, never
// the world's), quoted as such: Qt has them in English alone.
void quietMessages(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type != QtFatalMsg)
        return;
    tell((windowSystemReached ? QStringLiteral("O %1 encontrou um erro e tem de fechar. O que já estava gravado mantém-se.")
                                    .arg(Product::name())
                              : noDisplayText()) +
         QStringLiteral("\nDetalhe, nas palavras do Qt (em inglês): ") + text);
    // Nothing has been opened yet: a plain failure, not a crash.
    if (!windowSystemReached)
        std::_Exit(1);
}

// A core file would hold what the program had in memory: the connectors'
// tokens and passwords, the world. None is written, also for the helpers
// the program starts (they inherit the limit).
void noCoreFiles()
{
    const rlimit none{0, 0};
    setrlimit(RLIMIT_CORE, &none);
}

// Where no one can see a window (offscreen), a message box would wait for
// ever: standard error alone tells.
bool canShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QStringLiteral("offscreen") && platform != QStringLiteral("minimal");
}

// A launch that may not open the data (a copy that does not answer, or
// another account's, holds it; no lock keeps a second copy out; or the
// folder is another account's): it says why and ends without having
// touched the data.
int refuse(QApplication &app, const QString &title, const QString &text)
{
    tell(text);
    if (canShowDialogs()) {
        Kit::alert(nullptr, title, text,
                   {Kit::AlertButton{QStringLiteral("OK"), Kit::AlertRole::cancel, QStringLiteral("secondCopyOK")}},
                   [&app](int) { app.quit(); });
        app.exec();
    }
    return 1;
}

void bringForward(QWidget &window)
{
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}
} // namespace

int main(int argc, char *argv[])
{
    noCoreFiles();
    qInstallMessageHandler(quietMessages);
    auto gtkQuiet = std::make_unique<Kit::GtkOffTheAccessibilityBus>();
    QApplication app(argc, argv);
    gtkQuiet.reset();
    windowSystemReached = true;
    QApplication::setOrganizationName(QStringLiteral("Teravin"));
    QApplication::setApplicationName(Product::name());
    // Desktops match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pt.teravin.Beta"));
    QApplication::setWindowIcon(applicationIcon());
    Kit::applyTheme(app);
    Text::installDefaultLocale();
    // Qt's own dialogs (the file chooser) in European Portuguese too.
    Kit::installQtTexts(app);
    // Logout, shutdown and Ctrl-C end the event loop; whatever runs on it
    // (a commit) finishes first, and the lock and the socket are given back
    // on the way out below.
    EndSignals ending;
    QObject::connect(&ending, &EndSignals::received, &app, [] { QCoreApplication::exit(0); });

    // A folder of another account is never written: a run as root (sudo)
    // would leave files there that the account cannot open.
    const QString foreign = FolderOwner::refusal(Product::baseDir());
    if (!foreign.isEmpty())
        return refuse(app, QStringLiteral("O %1 não pode abrir").arg(Product::name()), foreign);
    // One copy per data folder: a later launch hands over to the running one
    // before it opens, reads or writes anything of the data.
    Product::makeOwnerFolder(Product::baseDir());
    SingleInstance instance(Product::baseDir());
    switch (instance.claim()) {
    case SingleInstance::Claim::first:
        break;
    case SingleInstance::Claim::handedOver:
        return 0;
    case SingleInstance::Claim::unreachable:
    case SingleInstance::Claim::outOfReach:
    case SingleInstance::Claim::otherAccount:
    case SingleInstance::Claim::heldElsewhere:
        return refuse(app, QStringLiteral("O %1 já está aberto").arg(Product::name()), instance.refusalText());
    case SingleInstance::Claim::unguarded:
        return refuse(app, QStringLiteral("O %1 não pode abrir").arg(Product::name()), instance.refusalText());
    }

    // Made once, in this order; creating the store loads the saved world
    // and hands it to the reminders, which must therefore exist first.
    DesktopPreferences preferences;
    DesktopNotificationCentre notifications(preferences, {{}, nullptr, notificationAccessPrompt()});
    TaskReminders reminders(notifications, preferences, Clock::system());
    Store store(Store::Options{{}, nullptr, &reminders});
    // Where the data folder took no lock (read-only, a full disk), or one
    // that holds on this computer alone (a folder shared over the network),
    // this copy runs as the folder allows and says why.
    store.warnAboutFolder(instance.troubleText());
    QtHttpClient http;
    KeychainSecretStore secrets;
    OpenAIGateway ai(http, secrets);
    AgentRunner runner(&ai, &preferences);
    // The calendars are read from the folder the settings name.
    FolderCalendarStore calendars(CalendarFolders::configuredRoot(preferences), preferences, calendarAccessPrompt());
    CalendarBridge calendar(calendars);
    const ImapSocketFactory imap([] { return std::make_unique<QtImapSocket>(); });
    const Services services{store, store.clock(), runner, calendar, &http, &secrets, &notifications, &reminders, &imap,
                            &preferences};
    MainWindow window(services);
    QObject::connect(&instance, &SingleInstance::activationRequested, &window, [&window] { bringForward(window); });
    window.show();
    // Later launches could not find this copy: they would wait and say that
    // it did not answer, so the user hears why now.
    if (!instance.listen())
        store.setError(store.error() ? *store.error() + QStringLiteral("\n\n") + SingleInstance::listeningText()
                                     : SingleInstance::listeningText());
    return app.exec();
}
