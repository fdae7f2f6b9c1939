#include "agents/review.h"
#include "records/gate.h"
#include "core/error.h"

void reviewRun(WorkspaceData &data, const QUuid &runID, bool approve)
{
    qsizetype at = -1;
    if (data.runs) {
        for (qsizetype i = 0; i < data.runs->size(); ++i) {
            if ((*data.runs)[i].id == runID) {
                at = i;
                break;
            }
        }
    }
    if (at < 0 || (*data.runs)[at].state != RunState::review || !(*data.runs)[at].output)
        throw WorkspaceError(QStringLiteral("Esta proposta já não está para revisão."));

    const AgentRun run = (*data.runs)[at];
    if (!approve) {
        (*data.runs)[at].state = RunState::cancelled;
        Gate::setStatus(data, run.taskID, WorkStatus::progress);
        return;
    }

    // The run leaves review first, so the completion gate does not count it
    // as a proposal still waiting; any refusal leaves `data` untouched.
    WorkspaceData copy = data;
    (*copy.runs)[at].state = RunState::done;
    Gate::setStatus(copy, run.taskID, WorkStatus::done);
    data = std::move(copy);

    for (const WorkTask &t : data.tasks) {
        if (t.id == run.taskID) {
            data.notes.append(WorkNote(QStringLiteral("Entrega · ") + t.title, *run.output, t.projectID));
            break;
        }
    }
}
