/*
 * Answers the id and the Portuguese kind name of whichever record the reference holds.
 */
#include "records/reference.h"

QUuid WorkspaceRecord::id() const
{
    // Instantiated for each alternative, so a type added to Value needs an `id` too.
    return std::visit([](const auto &r) { return r.id; }, m_value);
}

QString WorkspaceRecord::kind() const
{
    switch (which()) {
    case Case::task: return QStringLiteral("Tarefa");
    case Case::project: return QStringLiteral("Projeto");
    case Case::event: return QStringLiteral("Compromisso");
    case Case::note: return QStringLiteral("Nota");
    case Case::inbox: return QStringLiteral("Pedido manual");
    }
    return {};
}
