/*
 * Supplies the callback that asks for calendar access: it shows a two-button alert over the active
 * window and passes the choice on as a bool.
 */
#include "app/views/calendar_access.h"
#include "ui/kit.h"
#include "core/product.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

CalendarFolders::Prompt calendarAccessPrompt()
{
    return [](const QString &root, std::function<void(bool)> answer) {
        const QString text = QStringLiteral("%1 quer ler os calendários guardados em %2 para os mostrar na agenda.")
                                 .arg(Product::name(), QDir::toNativeSeparators(root));
        // The handler gets the index of the button in the order listed here, so 0 is "Permitir"
        // and any other index answers false; reordering the buttons would change what counts as
        // consent. `answer` is captured by value so that it outlives this call.
        QMessageBox *box = Kit::alert(QApplication::activeWindow(), QStringLiteral("Acesso aos calendários"), text,
                                      {Kit::AlertButton{QStringLiteral("Permitir"), Kit::AlertRole::normal,
                                                        QStringLiteral("calendarAccessAllow")},
                                       Kit::AlertButton{QStringLiteral("Não permitir"), Kit::AlertRole::cancel,
                                                        QStringLiteral("calendarAccessRefuse")}},
                                      [answer](int index) { answer(index == 0); });
        box->setObjectName(QStringLiteral("calendarAccessAlert"));
    };
}
