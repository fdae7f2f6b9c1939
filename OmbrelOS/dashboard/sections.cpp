/*
 * Holds the fixed tables of the sections: their order, their titles and their symbol names. The
 * three functions share no state and are tied together only by the section id, so a new id needs
 * an entry in each of them.
 */
#include "dashboard/sections.h"

namespace Sections {

const QList<SectionId> &all()
{
    // Built on the first call and then shared, so callers may keep the reference. Nothing derives
    // this list from the enum: an id left out here still has a title and a symbol but is missing
    // for whoever walks the list.
    static const QList<SectionId> order{
        SectionId::today,   SectionId::tasks,  SectionId::projects,  SectionId::clients, SectionId::agenda,
        SectionId::inbox,   SectionId::library, SectionId::tables,   SectionId::search,  SectionId::approvals,
        SectionId::finance, SectionId::team,   SectionId::connections, SectionId::agents,
    };
    return order;
}

QString title(SectionId section)
{
    // There is no default case, so a compiler that checks switches over enums can warn when an id
    // has no title.
    switch (section) {
    case SectionId::today: return QStringLiteral("Hoje");
    case SectionId::tasks: return QStringLiteral("Tarefas");
    case SectionId::projects: return QStringLiteral("Projetos");
    case SectionId::clients: return QStringLiteral("Clientes");
    case SectionId::agenda: return QStringLiteral("Agenda");
    case SectionId::inbox: return QStringLiteral("Caixa de entrada");
    case SectionId::library: return QStringLiteral("Biblioteca");
    case SectionId::tables: return QStringLiteral("Tabelas");
    case SectionId::search: return QStringLiteral("Pesquisa");
    case SectionId::approvals: return QStringLiteral("Aprovações");
    case SectionId::finance: return QStringLiteral("Financeiro");
    case SectionId::team: return QStringLiteral("Equipa");
    case SectionId::connections: return QStringLiteral("Ligações");
    case SectionId::agents: return QStringLiteral("Agentes");
    }
    // Reached only by a value outside the enumerators.
    return QString();
}

QString symbol(SectionId section)
{
    // These are names for a symbol lookup, not text for the user, so they are not to be
    // translated.
    switch (section) {
    case SectionId::today: return QStringLiteral("sun.max");
    case SectionId::tasks: return QStringLiteral("checklist");
    case SectionId::projects: return QStringLiteral("square.stack.3d.up");
    case SectionId::clients: return QStringLiteral("person.crop.square");
    case SectionId::agenda: return QStringLiteral("calendar");
    case SectionId::inbox: return QStringLiteral("tray");
    case SectionId::library: return QStringLiteral("books.vertical");
    case SectionId::tables: return QStringLiteral("tablecells");
    case SectionId::search: return QStringLiteral("magnifyingglass");
    case SectionId::approvals: return QStringLiteral("checkmark.seal");
    case SectionId::finance: return QStringLiteral("chart.bar");
    case SectionId::team: return QStringLiteral("person.2");
    case SectionId::connections: return QStringLiteral("link");
    case SectionId::agents: return QStringLiteral("person.2.wave.2");
    }
    return QString();
}

} // namespace Sections
