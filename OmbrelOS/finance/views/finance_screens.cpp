#include "finance/views/finance_screens.h"

#include "finance/views/finance_view.h"

void FinanceViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({QStringLiteral("Financeiro"), QStringLiteral("chart.bar"), FinanceViews::full});
    registry.addPanel({Panels::financeSummary, FinanceViews::compact});
}
