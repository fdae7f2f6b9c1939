#include "dashboard/views/dashboard_sections.h"

#include "dashboard/briefing.h"
#include "dashboard/views/approvals_area.h"
#include "dashboard/views/briefing_view.h"
#include "dashboard/views/inbox_area.h"
#include "dashboard/views/project_area.h"
#include "dashboard/views/task_area.h"
#include "dashboard/views/team_overview_view.h"

namespace DashboardSections {

void registerAll(ScreenEntries &registry)
{
    for (const Dashboard::Section &s : Dashboard::sections()) {
        SectionEntry entry{s.name, s.symbol, nullptr};
        if (s.name == Dashboard::todaySection())
            entry.make = [](const Services &services, QWidget *parent) -> QWidget * {
                return new BriefingView(services, parent);
            };
        registry.addSection(entry);
    }
    registry.setSection({QStringLiteral("Projetos"), QStringLiteral("square.stack.3d.up"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new ProjectArea(s, parent); }});
    registry.setSection({QStringLiteral("Equipa"), QStringLiteral("person.2"),
                         [](const Services &s, QWidget *parent) -> QWidget * { return new TeamOverviewView(s.store, parent); }});
    registry.setSection({QStringLiteral("Tarefas"), QStringLiteral("checklist"), [](const Services &s, QWidget *parent)
                         -> QWidget * { return new TaskArea(s.store, s.clock, parent); }});
    registry.setSection({QStringLiteral("Aprovações"), QStringLiteral("checkmark.seal"), [](const Services &s, QWidget *parent)
                         -> QWidget * { return new ApprovalsArea(s.store, s.clock, parent); }});
    registry.setSection({QStringLiteral("Caixa de entrada"), QStringLiteral("tray"), [](const Services &s, QWidget *parent)
                         -> QWidget * { return new InboxArea(s.store, parent); }});
}

} // namespace DashboardSections
