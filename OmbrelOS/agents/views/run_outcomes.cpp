#include "agents/views/run_outcomes.h"

#include "agents/run.h"
#include "agents/services/runner.h"
#include "ui/kit.h"
#include "world/store.h"

#include <QObject>
#include <memory>

namespace {

// What is said of run `runID` of space `spaceID` once it has ended, or
// nothing when the run is no longer there.
QString outcome(const World &world, const QUuid &spaceID, const QUuid &runID)
{
    const WorkspaceData data = world.data(spaceID);
    for (const AgentRun &run : data.runs.value_or(QList<AgentRun>())) {
        if (run.id != runID)
            continue;
        QString task = QStringLiteral("Tarefa indisponível");
        for (const WorkTask &t : data.tasks)
            if (t.id == run.taskID) {
                task = t.title;
                break;
            }
        QString said = RunStates::label(run.state) + QStringLiteral(": ") + task;
        if (run.state == RunState::failed && run.error)
            said += QStringLiteral(". ") + *run.error;
        return said;
    }
    return {};
}

} // namespace

void AgentsViews::announceRunOutcomes(AgentRunner &runner, Store &store, QObject *owner)
{
    // The run in flight and the space it works in, as last seen.
    struct Watch {
        std::optional<QUuid> run;
        std::optional<QUuid> space;
    };
    auto watch = std::make_shared<Watch>();
    QObject::connect(&runner, &AgentRunner::activeChanged, owner, [watch, &runner, &store] {
        if (watch->run && watch->run != runner.activeID() && watch->space)
            Kit::announceOutcome(outcome(store.world(), *watch->space, *watch->run));
        watch->run = runner.activeID();
        watch->space = store.world().activeSpaceID;
    });
}
