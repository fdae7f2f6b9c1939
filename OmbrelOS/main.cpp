#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "agents/services/runner.h"
#include "platform/keychain_secret_store.h"
#include "agents/services/openai_gateway.h"
#include "platform/imap_socket_factory.h"
#include "platform/qt_http_client.h"
#include "platform/qt_imap_socket.h"
#include "ui/brand.h"
#include "ui/kit.h"
#include "app/views/calendar_access.h"
#include "app/views/main_window.h"
#include "app/views/notification_access.h"
#include "calendar/services/bridge.h"
#include "calendar/services/folder_calendar_store.h"
#include "calendar/services/reminders.h"
#include "core/instant.h"
#include "core/text.h"
#include "core/product.h"
#include "world/store.h"

// The program writes no log.
static void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Teravin"));
    QApplication::setApplicationName(Product::name());
    // Desktops match the window to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("pt.teravin.Beta"));
    QApplication::setWindowIcon(applicationIcon());
    Kit::applyTheme(app);
    Text::installDefaultLocale();
    // Qt's own dialogs (the file chooser) in European Portuguese too.
    QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Portuguese, QLocale::Portugal), QStringLiteral("qt"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTexts);

    // Made once, in this order; creating the store loads the saved world
    // and hands it to the reminders, which must therefore exist first.
    DesktopNotificationCentre notifications({{}, nullptr, notificationAccessPrompt()});
    TaskReminders reminders(notifications, Clock::system());
    Store store(Store::Options{{}, nullptr, &reminders});
    QtHttpClient http;
    KeychainSecretStore secrets;
    OpenAIGateway ai(http, secrets);
    AgentRunner runner(&ai);
    // The calendars are read from the folder the settings name.
    FolderCalendarStore calendars(CalendarFolders::configuredRoot(), calendarAccessPrompt());
    CalendarBridge calendar(calendars);
    const ImapSocketFactory imap([] { return std::make_unique<QtImapSocket>(); });
    const Services services{store, store.clock(), runner, calendar, &http, &secrets, &notifications, &reminders, &imap};
    MainWindow window(services);
    window.show();
    return app.exec();
}
