#include <QApplication>
#include <QMainWindow>

#include "records/text.h"

static void quietMessages(QtMsgType, const QMessageLogContext &, const QString &) {}

int main(int argc, char *argv[])
{
    qInstallMessageHandler(quietMessages);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Teravin"));
    QApplication::setApplicationName(QStringLiteral("Teravin Beta"));
    Text::installDefaultLocale();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Teravin Beta"));
    window.setMinimumSize(1050, 720);
    window.show();
    return app.exec();
}
