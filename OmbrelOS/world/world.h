#pragma once
// The whole persisted state: the campus of spaces, the archived spaces and
// the active space's data in the top-level fields.
#include "architect/chat_line.h"
#include "core/error.h"
#include "world/workspace.h"
#include "agents/bot.h"
#include "office/studio.h"

#include <functional>

struct CampusSpace {
    QUuid id;
    QString name;
    QString purpose;
    QString symbol;
    Studio studio;
    QMap<QString, QUuid> workstations;
    QList<ChatLine> conversation;
    std::optional<QList<Bot>> bots;
    std::optional<QList<QString>> departments;
    std::optional<QList<QString>> decisions;
    std::optional<WorkspaceData> work;
    std::optional<bool> personal;
    std::optional<QMap<QString, Appearance>> coreAppearances;

    CampusSpace() = default; // blank, for reading
    RECORD_MEMBERS(CampusSpace)
    CampusSpace(QString name, QString purpose, QString symbol, Studio studio, QUuid id = newId())
        : id(id), name(std::move(name)), purpose(std::move(purpose)), symbol(std::move(symbol)), studio(std::move(studio)) {}

    // An absent flag is not the personal office.
    bool isPersonal() const { return personal.value_or(false); }

    template <class F>
    static void fields(F &&f)
    {
        f("id", &CampusSpace::id);
        f("name", &CampusSpace::name);
        f("purpose", &CampusSpace::purpose);
        f("symbol", &CampusSpace::symbol);
        f("studio", &CampusSpace::studio);
        f("workstations", &CampusSpace::workstations);
        f("conversation", &CampusSpace::conversation);
        f("bots", &CampusSpace::bots);
        f("departments", &CampusSpace::departments);
        f("decisions", &CampusSpace::decisions);
        f("work", &CampusSpace::work);
        f("personal", &CampusSpace::personal);
        f("coreAppearances", &CampusSpace::coreAppearances);
    }
};
JSON_RECORD(CampusSpace)

struct World {
    std::optional<qint64> productVersion;
    std::optional<QString> userName;
    std::optional<QMap<QString, Appearance>> coreAppearances;
    std::optional<bool> onboardingComplete;
    std::optional<qint64> scopeVersion;
    std::optional<WorkspaceData> work;
    std::optional<QList<CampusSpace>> spaces;
    std::optional<QList<CampusSpace>> archivedSpaces;
    std::optional<QUuid> activeSpaceID;
    QString spaceName = QStringLiteral("Sala de reuniões"); // the active space's name, kept as "room"
    QString furniture = QStringLiteral("Carvalho");
    QList<QString> departments;
    QList<Bot> bots;
    QList<QString> decisions;
    std::optional<Studio> studio;
    std::optional<qint64> officeVersion;
    std::optional<Studio> layoutBackup;
    std::optional<QMap<QString, QUuid>> workstations;
    std::optional<QList<ChatLine>> conversation;

    World();
    RECORD_MEMBERS(World)

    // The active space's office plan: `studio`, or the initial plan.
    Studio environment() const;

    // ---- Reading and changing any space by id ----
    WorkspaceData workspace() const;       // the active space's records
    bool isPersonal() const;
    QList<BriefingSource> briefingSources() const;
    WorkspaceData data(const QUuid &spaceID) const;
    QList<Bot> agents(const QUuid &spaceID) const;
    // Runs `body` on a copy of the space's records and stores it back only
    // when it does not throw. Throws WorkspaceError when no campus entry
    // carries the id.
    void editWorkspace(const QUuid &spaceID, const std::function<void(WorkspaceData &)> &body);

    bool isActive(const QUuid &spaceID) const { return activeSpaceID && *activeSpaceID == spaceID; }
    const CampusSpace *space(const QUuid &spaceID) const;   // first entry of `spaces` with the id
    CampusSpace *space(const QUuid &spaceID);

    template <class F>
    static void fields(F &&f)
    {
        f("productVersion", &World::productVersion);
        f("userName", &World::userName);
        f("coreAppearances", &World::coreAppearances);
        f("onboardingComplete", &World::onboardingComplete);
        f("scopeVersion", &World::scopeVersion);
        f("work", &World::work);
        f("spaces", &World::spaces);
        f("archivedSpaces", &World::archivedSpaces);
        f("activeSpaceID", &World::activeSpaceID);
        f("room", &World::spaceName);
        f("furniture", &World::furniture);
        f("departments", &World::departments);
        f("bots", &World::bots);
        f("decisions", &World::decisions);
        f("studio", &World::studio);
        f("officeVersion", &World::officeVersion);
        f("layoutBackup", &World::layoutBackup);
        f("workstations", &World::workstations);
        f("conversation", &World::conversation);
    }
};
JSON_RECORD(World)
