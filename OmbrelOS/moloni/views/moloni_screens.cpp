/*
 * Registers the Moloni setup panel under the key "moloni", with a function that builds it on
 * request.
 */
#include "moloni/views/moloni_screens.h"

#include "moloni/views/moloni_view.h"

void MoloniViews::registerScreens(ScreenEntries &registry)
{
    registry.addSetup({QStringLiteral("moloni"), [](const Services &s, const QUuid &space, QWidget *parent) -> QWidget * {
                           return new MoloniView(s, space, parent);
                       }});
}
