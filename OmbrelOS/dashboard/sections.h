#pragma once
// The command centre's sections. Everything that opens, compares, stores or
// registers a section names it by its id; its title (what the sidebar and
// the header show, and what a reader hears) and its symbol are kept here,
// once.
#include <QList>
#include <QString>

enum class SectionId {
    today,
    tasks,
    projects,
    clients,
    agenda,
    inbox,
    library,
    tables,
    search,
    approvals,
    finance,
    team,
    connections,
    agents, // the first row of the group "COM IA"
};

namespace Sections {
// The fourteen sections, in sidebar order.
const QList<SectionId> &all();
// "Hoje", "Tarefas", ... as the user reads it.
QString title(SectionId section);
// The symbol name of its sidebar row.
QString symbol(SectionId section);
} // namespace Sections
