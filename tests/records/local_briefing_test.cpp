/*
 * Checks the text that Briefing::localBriefing makes from a World and a moment. Small helpers
 * build tasks and spaces, and personalCampus assembles a world around 30 March 2026. The text has
 * a section per covered space, then a fixed trailer, and the tests compare it whole or by its
 * opening lines.
 */
#include "testing.h"
#include "records/briefing.h"

#include "core/json_impl.h"
#include "world/world.h"

namespace {
const QString kTrailer = QStringLiteral("Resumo de dados locais autorizados. Não consulta e-mail ou encomendas.");

WorkTask briefingTask(const QString &title, WorkPriority priority = WorkPriority::normal,
              WorkStatus status = WorkStatus::todo, std::optional<Instant> due = std::nullopt)
{
    WorkTask t(title);
    t.priority = priority;
    t.status = status;
    t.due = due;
    return t;
}

CampusSpace space(const QString &name, bool personal = false)
{
    CampusSpace s(name, QString(), personal ? QStringLiteral("sun.max") : QStringLiteral("building.2"), Studio());
    s.personal = personal;
    return s;
}

// The personal office is active; of the three other spaces the user chose
// two for the briefing, listed in the opposite order of the campus.
World personalCampus()
{
    CampusSpace atelier = space(QStringLiteral("Atelier"));
    // This name must not appear: for the active space the heading comes from the world's spaceName
    // and the tasks from the world's own work.
    CampusSpace office = space(QStringLiteral("Nome antigo"), true);
    CampusSpace shop = space(QStringLiteral("Loja"));
    CampusSpace garage = space(QStringLiteral("Garagem"));

    WorkspaceData own;
    WorkTask archived = briefingTask(QStringLiteral("Arquivada"));
    archived.archived = true;
    own.tasks = {
        briefingTask(QStringLiteral("Rever contrato"), WorkPriority::high, WorkStatus::progress, Days::local(2026, 3, 29, 23, 30)),
        archived,
        briefingTask(QStringLiteral("Pagar IVA"), WorkPriority::urgent, WorkStatus::todo, Days::local(2026, 3, 30, 8, 0)),
        briefingTask(QStringLiteral("Concluída"), WorkPriority::high, WorkStatus::done, Days::local(2026, 3, 20)),
        briefingTask(QStringLiteral("Proposta"), WorkPriority::normal, WorkStatus::review, Days::local(2026, 3, 2)),
    };
    // The last id matches no space and must be passed over without a section. Output follows the
    // campus order, so Atelier precedes Loja although it is listed after it here.
    own.briefingSpaces = {shop.id, atelier.id, newId()};

    WorkspaceData shopRecords;
    // Twelve tasks exceed the eight a section lists, while its count line still says 12.
    for (int i = 1; i <= 12; ++i)
        shopRecords.tasks.append(briefingTask(QStringLiteral("Encomenda %1").arg(i)));
    shop.work = shopRecords;
    garage.work = shopRecords;

    World w;
    w.spaces = QList<CampusSpace>{atelier, office, shop, garage};
    w.activeSpaceID = office.id;
    w.spaceName = QStringLiteral("Gabinete pessoal");
    w.work = own;
    return w;
}
} // namespace

// Archived and done tasks are left out, so three of five are pending. Rever contrato was due the
// evening before and Proposta on 2 March, which makes two late; Pagar IVA, due at 08:00 the same
// day, is not late at 10:00.
TEST(LocalBriefing, PersonalOfficeCoversTheChosenSpaces)
{
    const World w = personalCampus();
    // Sections are joined with two newlines. Atelier has no records, so its empty task list leaves
    // an extra blank line.
    const QString expected = QStringLiteral(
        "Gabinete pessoal\n"
        "3 tarefas pendentes · 2 em atraso · 1 para aprovação.\n"
        "• Rever contrato · Alta\n"
        "• Pagar IVA · Urgente\n"
        "• Proposta · Normal\n"
        "\n"
        "Atelier\n"
        "0 tarefas pendentes · 0 em atraso · 0 para aprovação.\n"
        "\n\n"
        "Loja\n"
        "12 tarefas pendentes · 0 em atraso · 0 para aprovação.\n"
        "• Encomenda 1 · Normal\n• Encomenda 2 · Normal\n• Encomenda 3 · Normal\n• Encomenda 4 · Normal\n"
        "• Encomenda 5 · Normal\n• Encomenda 6 · Normal\n• Encomenda 7 · Normal\n• Encomenda 8 · Normal\n"
        "\n"
        "Resumo de dados locais autorizados. Não consulta e-mail ou encomendas.");
    EXPECT_EQ(Briefing::localBriefing(w, Days::local(2026, 3, 30, 10, 0)).toUtf8(), expected.toUtf8());
}

TEST(LocalBriefing, LateMeansDueOnAnEarlierDay)
{
    World w;
    w.activeSpaceID = newId();
    w.spaceName = QStringLiteral("Atelier");
    WorkspaceData d;
    // Lisbon's clocks go back in the night of 25 October 2026: that day has 25 hours.
    d.tasks = {briefingTask(QStringLiteral("Ontem"), WorkPriority::normal, WorkStatus::todo, Days::local(2026, 10, 25, 23, 59)),
               briefingTask(QStringLiteral("Hoje"), WorkPriority::normal, WorkStatus::todo, Days::local(2026, 10, 26, 0, 0))};
    w.work = d;
    const QString head = QStringLiteral("Atelier\n2 tarefas pendentes · %1 em atraso · 0 para aprovação.\n");
    // At midnight the task due one minute earlier is late, but the one due exactly then is not.
    EXPECT_TRUE(Briefing::localBriefing(w, Days::local(2026, 10, 26, 0, 0)).startsWith(head.arg(1)));
    // Here the first task is 59 seconds past due and still counts as on time, because its date is
    // today.
    EXPECT_TRUE(Briefing::localBriefing(w, Days::local(2026, 10, 25, 23, 59, 59)).startsWith(head.arg(0)));
}

TEST(LocalBriefing, OnlyTheActiveSpaceOutsideThePersonalOfficeAndOnlyTheTrailerWithoutOne)
{
    World w = personalCampus();
    (*w.spaces)[1].personal = false;
    // The chosen spaces are still recorded, but they must be ignored once the active space is not
    // personal.
    const QString text = Briefing::localBriefing(w, Days::local(2026, 3, 30, 10, 0));
    EXPECT_TRUE(text.startsWith(QStringLiteral("Gabinete pessoal\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("Loja")));
    EXPECT_FALSE(text.contains(QStringLiteral("Atelier")));

    // Without an active space there are no sections, which leaves the separator in front of the
    // trailer.
    w.activeSpaceID.reset();
    EXPECT_EQ(Briefing::localBriefing(w, Days::local(2026, 3, 30, 10, 0)), QStringLiteral("\n\n") + kTrailer);
}
