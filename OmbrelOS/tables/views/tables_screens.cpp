#include "tables/views/tables_screens.h"

#include "tables/views/tables_view.h"

void TablesViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({QStringLiteral("Tabelas"), QStringLiteral("tablecells"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new TablesView(s.store, parent); }});
}
