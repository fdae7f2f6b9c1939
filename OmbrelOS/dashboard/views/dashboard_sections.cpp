#include "dashboard/views/dashboard_sections.h"

#include "dashboard/briefing.h"
#include "dashboard/views/briefing_view.h"

namespace DashboardSections {

void registerAll(ScreenRegistry &registry)
{
    for (const Dashboard::Section &s : Dashboard::sections()) {
        SectionEntry entry{s.name, s.symbol, nullptr};
        if (s.name == Dashboard::todaySection())
            entry.make = [](const Services &services, QWidget *parent) -> QWidget * {
                return new BriefingView(services, parent);
            };
        registry.addSection(entry);
    }
}

} // namespace DashboardSections
