/*
 * Registers a factory for the tables section that builds its view on the shared store, under the
 * given parent.
 */
#include "tables/views/tables_screens.h"

#include "dashboard/sections.h"
#include "tables/views/tables_view.h"

void TablesViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({SectionId::tables,
                         [](const Services &s, QWidget *parent) -> QWidget * { return new TablesView(s.store, parent); }});
}
