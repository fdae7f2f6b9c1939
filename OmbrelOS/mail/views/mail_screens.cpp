/*
 * Registers the mail setup panel under "mail", with a factory that makes a new MailView per call.
 */
#include "mail/views/mail_screens.h"

#include "mail/views/mail_view.h"

void MailViews::registerScreens(ScreenEntries &registry)
{
    registry.addSetup({QStringLiteral("mail"), [](const Services &s, const QUuid &space, QWidget *parent) -> QWidget * {
                           return new MailView(s, space, parent);
                       }});
}
