/*
 * Adds a factory for the Shopify panel to the setup table, under the identifier "shopify".
 */
#include "shopify/views/shopify_screens.h"

#include "shopify/views/shopify_view.h"

void ShopifyViews::registerScreens(ScreenEntries &registry)
{
    registry.addSetup({QStringLiteral("shopify"), [](const Services &s, const QUuid &space, QWidget *parent) -> QWidget * {
                           return new ShopifyView(s, space, parent);
                       }});
}
