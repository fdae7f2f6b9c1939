/*
 * Fills the screen table with factories, which DashboardView::showContent calls whenever it builds
 * a section's content, so no screen is made here. A first pass enters the sections in the order of
 * Sections::all(), then separate calls give five of them their screens.
 */
#include "dashboard/views/dashboard_sections.h"

#include "dashboard/sections.h"
#include "dashboard/views/approvals_area.h"
#include "dashboard/views/briefing_view.h"
#include "dashboard/views/inbox_area.h"
#include "dashboard/views/project_area.h"
#include "dashboard/views/task_area.h"
#include "dashboard/views/team_overview_view.h"

namespace DashboardSections {

void registerAll(ScreenEntries &registry)
{
    for (SectionId s : Sections::all()) {
        // A null factory is a valid entry: showContent tests it and draws the placeholder under
        // the section's title, as for agenda, which gets no factory here.
        SectionEntry entry{s, nullptr};
        if (s == SectionId::today)
            entry.make = [](const Services &services, QWidget *parent) -> QWidget * {
                return new BriefingView(services, parent);
            };
        registry.addSection(entry);
    }
    // These factories capture nothing: services and parent arrive with each call, so the entries
    // hold no reference to either.
    registry.setSection({SectionId::projects,
                         [](const Services &s, QWidget *parent) -> QWidget * { return new ProjectArea(s, parent); }});
    registry.setSection({SectionId::team,
                         [](const Services &s, QWidget *parent) -> QWidget * { return new TeamOverviewView(s.store, parent); }});
    registry.setSection({SectionId::tasks, [](const Services &s, QWidget *parent)
                         -> QWidget * { return new TaskArea(s.store, s.clock, parent); }});
    registry.setSection({SectionId::approvals, [](const Services &s, QWidget *parent)
                         -> QWidget * { return new ApprovalsArea(s.store, s.clock, parent); }});
    registry.setSection({SectionId::inbox, [](const Services &s, QWidget *parent)
                         -> QWidget * { return new InboxArea(s.store, parent); }});
}

} // namespace DashboardSections
