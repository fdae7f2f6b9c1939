/*
 * Ties the finance section to its full view and prepare step, and the summary panel to the compact
 * view.
 */
#include "finance/views/finance_screens.h"

#include "dashboard/sections.h"
#include "finance/views/finance_view.h"

void FinanceViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({SectionId::finance, FinanceViews::full, FinanceViews::prepare});
    registry.addPanel({Panels::financeSummary, FinanceViews::compact});
}
