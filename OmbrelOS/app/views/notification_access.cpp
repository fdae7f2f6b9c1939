/*
 * Builds the prompt that turns an alert with two buttons into a single yes or no, passed to the
 * `answer` callback it is given.
 */
#include "app/views/notification_access.h"
#include "ui/kit.h"
#include "core/product.h"

#include <QApplication>
#include <QMessageBox>

DesktopNotificationCentre::Prompt notificationAccessPrompt()
{
    return [](std::function<void(bool)> answer) {
        const QString text =
            QStringLiteral("%1 quer mostrar notificações no ambiente de trabalho para lembrar prazos de tarefas e "
                           "documentos financeiros.")
                .arg(Product::name());
        // The order of the buttons carries the answer: index 0, "Permitir", gives true and any
        // other index gives false. `answer` is captured by copy, as the parameter itself ends with
        // this call.
        QMessageBox *box = Kit::alert(QApplication::activeWindow(), QStringLiteral("Notificações"), text,
                                      {Kit::AlertButton{QStringLiteral("Permitir"), Kit::AlertRole::normal,
                                                        QStringLiteral("notificationAccessAllow")},
                                       Kit::AlertButton{QStringLiteral("Não permitir"), Kit::AlertRole::cancel,
                                                        QStringLiteral("notificationAccessRefuse")}},
                                      [answer](int index) { answer(index == 0); });
        box->setObjectName(QStringLiteral("notificationAccessAlert"));
    };
}
