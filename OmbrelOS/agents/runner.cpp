/*
 * Constructs the runner with no run in flight.
 */
#include "agents/runner.h"

AgentRunner::AgentRunner(QObject *parent) : QObject(parent) {}
