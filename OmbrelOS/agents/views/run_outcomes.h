#pragma once
// How each AI run ends, told to whoever hears the screen wherever the user
// is meanwhile (a run takes its time, and the user goes on working): the
// run's new state and its task, as "Para aprovação: <task>".
class AgentRunner;
class QObject;
class Store;

namespace AgentsViews {
// From now on, while `owner` lives, each run that `runner` ends is told.
void announceRunOutcomes(AgentRunner &runner, Store &store, QObject *owner);
} // namespace AgentsViews
