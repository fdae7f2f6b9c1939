#pragma once
// The team editor's rules: the core characters, the draft an agent is
// edited in, the checks on its name and the one change that stores it
// (agent list, departments, decision line, desk, a run of its function).
#include "agents/bot.h"
#include "core/instant.h"
#include "office/studio.h"
#include "world/world.h"

#include <optional>

namespace TeamEditor {
struct CoreCharacter {
    QString name;
    QString symbol;
};
// "Tu", "Arquiteto" and "Recursos Humanos", in the order they are listed.
const QList<CoreCharacter> &coreCharacters();
bool isReserved(const QString &trimmedName); // a core character's name, in any letter case

QString defaultPermission(); // "Preparar propostas; alterações exigem aprovação."

// A new agent's draft; `chosenFunction` stores `none` as a choice already made.
Bot blankDraft(bool chosenFunction);
// The look an agent is drawn and edited with: its own, or the default one
// dressed in its colour.
Appearance agentLook(const Bot &agent);
// Whether a list entry shows for a search text (case ignored, accents count).
bool admits(const QString &name, const QString &query);

// The role and department a chosen function writes; none for `none`.
std::optional<std::pair<QString, QString>> roleAndDepartment(LocalFunction function);

// The agent a save stores: the draft with its name trimmed, the look (and
// its outfit as colour) and the permission text.
Bot toStore(const Bot &draft, const Appearance &look, const QString &permission);
// Why the agent cannot be stored under its name in the active space, if so.
std::optional<QString> nameRefusal(const World &world, const Bot &agent);

// The change a save commits for an agent (throws WorkspaceError, aborting
// the whole change). `existed` tells whether the agent was stored before.
void saveAgent(World &world, const Bot &agent, bool existed, bool createStation, Instant at);
// The change a save commits for a core character's look.
void saveCore(World &world, const QString &name, const Appearance &look);
} // namespace TeamEditor
