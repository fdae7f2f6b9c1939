// Saving a profile from the team editor: the name checks, the rename that
// carries the desk, the desk a save chooses or builds, and the looks of
// the core characters.
#include "testing.h"

#include "agents/team_editor.h"
#include "core/error.h"
#include "office/workstations.h"

namespace {
// Compared with WorkspaceError::message() by equality in the last part of the desk test, so any
// change of wording or accent in the refusal has to be made here as well.
const QString kNoPlace = QStringLiteral("Não há espaço acessível para mesa e cadeira. Aumenta a planta ou "
                                        "reorganiza o mobiliário na oficina do Arquiteto.");
const Instant kNow = Days::local(2026, 12, 13, 10);

Bot agent(const QString &name)
{
    return Bot(name, QStringLiteral("Design"), QStringLiteral("Criação"), QStringLiteral("Azul"), QString());
}

// A plan with the given objects and nothing else.
World withObjects(QList<RoomObject> objects, QMap<QString, QUuid> stations = {})
{
    // w.workstations is assigned only for a non-empty map; without stations the World keeps its
    // default rather than an explicit empty map.
    World w;
    Studio plan;
    plan.objects = std::move(objects);
    w.studio = plan;
    if (!stations.isEmpty())
        w.workstations = stations;
    return w;
}
} // namespace

TEST(TeamEditor, NamesAreCheckedAgainstCoreCharactersAndTheSpace)
{
    World w;
    const Bot ana = agent(QStringLiteral("Ana"));
    w.bots = {ana};
    WorkspaceData records;
    records.removedAgents = QList<Bot>{agent(QStringLiteral("Rui"))};
    w.work = records;
    const QString reserved = QStringLiteral("Este nome está reservado a uma personagem principal.");
    const QString duplicate = QStringLiteral("Já existe um agente com este nome.");
    // Whole names are compared without regard to case: "tu" is refused, while "Tutor", which
    // merely begins with it, passes. Outer blanks are gone before the check, since each draft goes
    // through toStore first.
    struct Case {
        const char *typed;
        std::optional<QString> refusal;
        // True starts the draft as a copy of the stored Ana, so only the typed name differs from
        // hers. That is why "ana" on a new Bot is a duplicate and "ANA" on her own copy is not.
        bool sameAgent = false;
    } cases[] = {
        {"tu", reserved},
        {"ARQUITETO", reserved},
        {"  Recursos Humanos\n", reserved},
        {"Tutor", std::nullopt},
        {"Arquitetos", std::nullopt},
        {"ana", duplicate},
        {"ANA", std::nullopt, true}, // the same agent renamed
        {"Ána", std::nullopt},       // accents count
        {"Rui", std::nullopt},       // only a removed agent has it
    };
    for (const Case &c : cases) {
        Bot draft = c.sameAgent ? ana : agent(QString());
        draft.name = QString::fromUtf8(c.typed);
        const Bot stored = TeamEditor::toStore(draft, Appearance(), TeamEditor::defaultPermission());
        EXPECT_EQ(TeamEditor::nameRefusal(w, stored), c.refusal) << c.typed;
    }
}

TEST(TeamEditor, SavingStoresTheTrimmedAgentAndMovesItsDeskOnARename)
{
    const RoomObject desk(Furnishing::desk, 1, 1);
    // Stations are keyed by agent name, not by id, so a rename that left the key alone would cut
    // the agent off from her desk.
    World w = withObjects({desk}, {{QStringLiteral("Ana"), desk.id}});
    Bot ana = agent(QStringLiteral("Ana"));
    w.bots = {ana, agent(QStringLiteral("Bea"))};

    Bot draft = ana;
    // Trimmed, this is "ANA", which differs from "Ana" by case alone and must still move the
    // station's key.
    draft.name = QStringLiteral("  ANA \n");
    draft.department = QStringLiteral(" Design");
    Appearance look(QStringLiteral("Claro"), QStringLiteral("Loiro"), QStringLiteral("Terracota"));
    const Bot stored = TeamEditor::toStore(draft, look, QString());
    EXPECT_EQ(stored.name, QStringLiteral("ANA"));
    // Terracota is the look's third value; the draft itself was built with Azul.
    EXPECT_EQ(stored.color, QStringLiteral("Terracota"));
    EXPECT_EQ(stored.permissions, QString()); // cleared, not absent

    TeamEditor::saveAgent(w, stored, true, true, kNow);
    ASSERT_EQ(w.bots.size(), 2);
    EXPECT_EQ(w.bots.first().name, QStringLiteral("ANA")); // same place
    // The whole map is compared, so an "Ana" entry left behind would fail as surely as a missing
    // "ANA".
    EXPECT_EQ(w.workstations, (QMap<QString, QUuid>{{QStringLiteral("ANA"), desk.id}}));
    EXPECT_EQ(w.departments, QList<QString>{QStringLiteral(" Design")});
    EXPECT_EQ(w.decisions, QList<QString>{QStringLiteral("RH · perfil guardado: ANA, Design.")});
    // A save without changes adds one more decision line.
    TeamEditor::saveAgent(w, stored, true, true, kNow);
    EXPECT_EQ(w.decisions.size(), 2);
    EXPECT_EQ(w.departments.size(), 1);
}

TEST(TeamEditor, TheDeskASaveChoosesOrBuilds)
{
    const RoomObject freeDesk(Furnishing::desk, 3, 3);
    // The seat is the next cell on the second coordinate: a desk at (1, 1) needs (1, 2), which the
    // table below occupies.
    const RoomObject blockedDesk(Furnishing::desk, 1, 1);
    const RoomObject tableAtSeat(Furnishing::table, 1, 2); // in front of the blocked desk
    const RoomObject rugDesk(Furnishing::desk, 5, 1);
    const RoomObject rugAtSeat(Furnishing::rug, 5, 2);
    // Recorded for "Tu" in every case, though only the "built" case has this desk in its plan.
    const RoomObject takenDesk(Furnishing::desk, 0, 4);
    struct Case {
        const char *name;
        QList<RoomObject> objects;
        bool existed;
        bool createStation;
        std::optional<QUuid> desk;  // the desk recorded; nullopt: none
        bool built = false;         // a new desk and chair
    } cases[] = {
        {"free desk, even without asking", {blockedDesk, tableAtSeat, freeDesk}, false, false, freeDesk.id},
        {"seat under a rug can be taken", {blockedDesk, tableAtSeat, rugDesk, rugAtSeat}, false, false, rugDesk.id},
        {"no free desk, asked: built", {blockedDesk, tableAtSeat, takenDesk}, false, true, std::nullopt, true},
        {"no free desk, not asked", {blockedDesk, tableAtSeat}, false, false, std::nullopt},
        {"stored agent never builds", {blockedDesk, tableAtSeat}, true, true, std::nullopt},
    };
    for (const Case &c : cases) {
        World w = withObjects(c.objects, {{QStringLiteral("Tu"), takenDesk.id}});
        const Bot bea = agent(QStringLiteral("Bea"));
        if (c.existed)
            w.bots = {bea};
        const qsizetype before = w.studio->objects.size();
        TeamEditor::saveAgent(w, bea, c.existed, c.createStation, kNow);
        // contains() tells a missing entry from a recorded one; value() alone would give a null id
        // for both kinds of absence.
        const std::optional<QUuid> recorded = w.workstations->contains(QStringLiteral("Bea"))
                                                  ? std::optional(w.workstations->value(QStringLiteral("Bea")))
                                                  : std::nullopt;
        if (c.built) {
            // New objects go at the end: with three before the save there are five after it, and
            // index 3 is the desk whose id must be recorded. That id is unknown beforehand, so the
            // table's desk is not compared here.
            ASSERT_EQ(w.studio->objects.size(), before + 2) << c.name;
            EXPECT_EQ(recorded, w.studio->objects.at(before).id) << c.name;
        } else {
            EXPECT_EQ(w.studio->objects.size(), before) << c.name;
            EXPECT_EQ(recorded, c.desk) << c.name;
        }
    }

    // No room for a desk and a chair: the whole save is refused.
    World full;
    Studio tiny(1, 1);
    full.studio = tiny;
    try {
        TeamEditor::saveAgent(full, agent(QStringLiteral("Bea")), false, true, kNow);
        // Reached only if nothing was thrown; without it a save that went through would pass
        // unnoticed.
        ADD_FAILURE() << "a save without room for a desk went through";
    } catch (const WorkspaceError &e) {
        EXPECT_EQ(e.message(), kNoPlace);
    }
}

TEST(TeamEditor, CoreLooksAreStoredByName)
{
    World w;
    const Appearance look(QStringLiteral("Escuro pele"), QStringLiteral("Branco"), QStringLiteral("Azul"));
    TeamEditor::saveCore(w, QStringLiteral("Arquiteto"), look);
    ASSERT_TRUE(w.studio);
    EXPECT_EQ(w.studio->architect, look);
    // The architect's look belongs to the studio, so saving it must leave the separate store of
    // core looks unset.
    EXPECT_FALSE(w.coreAppearances);
    TeamEditor::saveCore(w, QStringLiteral("Tu"), look);
    EXPECT_EQ(Workstations::appearance(w, QStringLiteral("Tu")), look);
}
