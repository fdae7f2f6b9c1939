// The local briefing: a plain-text summary of the open work of the spaces
// the active space covers, made only from the stored records.
#include "records/briefing.h"

// One open task can add to all three counts: under review and past its due day, it raises pending,
// late and awaiting by one each.
QString Briefing::taskSummary(const WorkspaceData &space, Instant at)
{
    qsizetype pending = 0, late = 0, awaiting = 0;
    const QDate today = Days::localDate(at);
    for (const WorkTask &t : space.tasks) {
        if (!t.isOpen())
            continue;
        ++pending;
        // An empty due date stops at the first test, so the optional is not dereferenced unset.
        late += t.due && t.overdue(Days::localDate(*t.due), today) ? 1 : 0;
        awaiting += t.status == WorkStatus::review ? 1 : 0;
    }
    return QString::number(pending) + QStringLiteral(" tarefas pendentes · ") + QString::number(late)
        + QStringLiteral(" em atraso · ") + QString::number(awaiting) + QStringLiteral(" para aprovação.");
}


QString Briefing::localBriefing(const World &world, Instant at)
{
    constexpr qsizetype listed = 8;
    QStringList sections;
    for (const BriefingSource &source : world.briefingSources()) {
        QStringList lines;
        for (const WorkTask &t : source.data.tasks) {
            // The cap counts open tasks already listed, not tasks looked at: with 12 open, 8 lines
            // appear while the count line still says 12.
            if (lines.size() == listed)
                break;
            if (t.isOpen())
                lines.append(QStringLiteral("• ") + t.title + QStringLiteral(" · ") + WorkPriorities::label(t.priority));
        }
        // A source without open tasks still gets its section: the name and a count line of zeros.
        sections.append(source.name + QLatin1Char('\n') + Briefing::taskSummary(source.data, at) + QLatin1Char('\n')
                        + lines.join(QLatin1Char('\n')));
    }
    return sections.join(QStringLiteral("\n\n"))
        + QStringLiteral("\n\nResumo de dados locais autorizados. Não consulta e-mail ou encomendas.");
}
