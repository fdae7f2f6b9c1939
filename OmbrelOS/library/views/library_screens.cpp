/*
 * Hands the table three factories and builds no widget itself. Each factory, when called, makes a
 * new view under the parent it is given, so Qt's ownership frees the view with that parent.
 */
#include "library/views/library_screens.h"

#include "dashboard/sections.h"
#include "library/views/documents_view.h"
#include "library/views/library_view.h"
#include "library/views/search_view.h"

void LibraryViews::registerScreens(ScreenEntries &registry)
{
    registry.setSection({SectionId::library,
                         [](const Services &s, QWidget *parent) -> QWidget * { return new LibraryView(s, parent); }});
    registry.setSection({SectionId::search,
                         [](const Services &s, QWidget *parent) -> QWidget * { return new SearchView(s.store, parent); }});
    // The id passed in is ignored: the panel depends on the services alone.
    registry.addSetup({QStringLiteral("files"), [](const Services &s, const QUuid &, QWidget *parent) -> QWidget * {
                           return new DocumentsView(s, parent);
                       }});
}
