/*
 * Checks the search over a campus of spaces: which queries are long enough, how a record's two
 * fields are matched, and which spaces and records come back in what order. Tests of results build
 * a World in memory, giving the index of the active space and that space's records, and pass it to
 * Search::results. The answer is a list of groups, one per space with matches, which the small
 * helpers reduce to plain strings to compare.
 */
#include "library_fixtures.h"

#include "library/search.h"

using libfix::task;

namespace {
QStringList rows(const Search::Group &g) { return pluck(g.hits, &Search::Hit::text); }
QStringList spaces(const QList<Search::Group> &groups) { return pluck(groups, &Search::Group::name); }
} // namespace

TEST(Search, ThresholdCountsCharactersAsTyped)
{
    // The e with a separate accent is two code points and the family emoji five, yet each counts
    // as one character and falls short of the two needed. Two spaces count as two: the query is
    // not trimmed.
    const struct {
        QString query;
        bool searches;
    } rows[] = {{"", false}, {"a", false}, {"é", false}, {"e\u0301", false}, {"👩‍👩‍👧", false}, {"  ", true}, {"ab", true}};
    for (const auto &r : rows)
        EXPECT_EQ(Search::searches(r.query), r.searches) << r.query.toStdString();

    // The task's title is exactly the query, so the empty result can come only from the length
    // rule.
    WorkspaceData d;
    d.tasks = {task(QStringLiteral("a"))};
    World w = libfix::campus({libfix::space(QStringLiteral("A"))}, 0, d);
    EXPECT_TRUE(Search::results(w, QStringLiteral("a")).isEmpty());
}

TEST(Search, MatchesTheTwoFieldsJoinedIgnoringCaseButNotAccents)
{
    // The fields are joined with nothing between them: "Fecho do mês" and "Enviar" read as "Fecho
    // do mêsEnviar", which holds "mêsenv". In the last row the accent opens the second field, so
    // composing each field before the joining would miss the match.
    const struct {
        const char *first, *second, *query;
        bool match;
    } rows[] = {
        {"Relatório", "", "RELATÓRIO", true},
        {"Relatório", "", "relatorio", false},
        {"relatorio", "", "relatório", false},
        {"Fecho do mês", "Enviar", "mêsenv", true},     // across the seam
        {"Fecho", "dois  espaços", "  ", true},
        {"Fecho", "um espaço", "  ", false},
        {"Fecho", " do mês", "fecho do", true},
        {"Café", "", "cafe\u0301", true},              // same letter, two spellings
        {"cafe\u0301", "", "CAFÉ", true},
        {"Cafe", "\u0301 forte", "café", true},         // a mark that composes across the seam
    };
    for (const auto &r : rows)
        EXPECT_EQ(Search::matches(QString::fromUtf8(r.first), QString::fromUtf8(r.second), QString::fromUtf8(r.query)), r.match)
            << r.first << "|" << r.second << "|" << r.query;
}

TEST(Search, ListsTheFiveKindsInOrderWithoutArchivedRecords)
{
    // Each of the five kinds has a live record with "azul" in one of its fields and an archived
    // one that matches too, so a kind that let archived records through would add a row.
    WorkspaceData d;
    d.tasks = {task(QStringLiteral("Plano azul"), QStringLiteral("detalhe")),
               task(QStringLiteral("Azul arquivado"), {}, true)};
    WorkProject project(QStringLiteral("Projeto"), QStringLiteral("tom azul"));
    WorkProject archivedProject(QStringLiteral("Azul"));
    archivedProject.archived = true;
    d.projects = {project, archivedProject};
    WorkNote note(QStringLiteral("Azul"), QStringLiteral("texto"));
    WorkNote archivedNote(QStringLiteral("Azul"));
    archivedNote.archived = true;
    d.notes = {archivedNote, note};
    WorkClient client(QStringLiteral("Céu Lda"));
    client.brief = QStringLiteral("Marca azul\ncom duas linhas");
    WorkClient archivedClient(QStringLiteral("Azul antigo"));
    archivedClient.archived = true;
    d.clients = QList<WorkClient>{archivedClient, client};
    Knowledge page(QStringLiteral("Cores"), QStringLiteral("**azul** e branco"), Instant{0});
    Knowledge archivedPage(QStringLiteral("Azul"), QStringLiteral("x"), Instant{0});
    archivedPage.archived = true;
    d.knowledge = QList<Knowledge>{page, archivedPage};
    // Not searched at all.
    d.inbox = {WorkInbox(QStringLiteral("Azul"), Instant{0})};
    d.events = {WorkEvent(QStringLiteral("Azul"), Instant{0})};

    const CampusSpace a = libfix::space(QStringLiteral("Atelier"));
    const World w = libfix::campus({a}, 0, d);
    const QList<Search::Group> groups = Search::results(w, QStringLiteral("AZUL"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].spaceID, a.id);
    EXPECT_EQ(groups[0].name, QStringLiteral("Atelier"));
    // Tasks, projects and notes show the title alone, even for the project, which matches by its
    // other field; clients and knowledge pages add their text as stored.
    EXPECT_EQ(rows(groups[0]), (QStringList{"Tarefa · Plano azul", "Projeto · Projeto", "Nota · Azul",
                                            "Cliente · Céu Lda · Marca azul\ncom duas linhas",
                                            "Conhecimento · Cores · **azul** e branco"}));
    const QList<Search::Hit> &hits = groups[0].hits;
    ASSERT_TRUE(hits[0].record && hits[0].record->task());
    EXPECT_EQ(hits[0].record->id(), d.tasks[0].id);
    EXPECT_TRUE(hits[1].record && hits[1].record->project());
    EXPECT_TRUE(hits[2].record && hits[2].record->note());
    EXPECT_FALSE(hits[3].record);
    EXPECT_FALSE(hits[4].record);
    EXPECT_TRUE(Search::results(w, QStringLiteral("verde")).isEmpty());
}

TEST(Search, KeepsThirtyOfEachKindPerSpaceInStoredOrder)
{
    WorkspaceData d;
    for (int i = 1; i <= 31; ++i)
        d.tasks.append(task(QStringLiteral("tarefa %1").arg(i)));
    // Matches as well: 31 tasks cut to 30 and this one note make 31 rows, which a limit shared by
    // the kinds would not give.
    d.notes = {WorkNote(QStringLiteral("nota de tarefa"))};
    const World w = libfix::campus({libfix::space(QStringLiteral("A"))}, 0, d);
    const QStringList shown = rows(Search::results(w, QStringLiteral("tarefa")).at(0));
    ASSERT_EQ(shown.size(), 31);
    EXPECT_EQ(shown.at(0), QStringLiteral("Tarefa · tarefa 1"));
    EXPECT_EQ(shown.at(29), QStringLiteral("Tarefa · tarefa 30"));
    EXPECT_EQ(shown.at(30), QStringLiteral("Nota · nota de tarefa"));
}

TEST(Search, ThePersonalOfficeAlsoSearchesItsAuthorisedSpacesInCampusOrder)
{
    CampusSpace office = libfix::space(QStringLiteral("Gabinete"), true);
    CampusSpace b = libfix::space(QStringLiteral("B")), c = libfix::space(QStringLiteral("C")),
                d = libfix::space(QStringLiteral("D")), gone = libfix::space(QStringLiteral("Arquivado"));
    for (CampusSpace *s : {&b, &c, &d, &gone})
        s->work = WorkspaceData{}, s->work->tasks = {task(QStringLiteral("Comum em ") + s->name)};
    d.work->tasks.append(task(QStringLiteral("outra")));
    WorkspaceData own;
    own.tasks = {task(QStringLiteral("Comum no gabinete"))};
    // Listed out of campus order, with three ids that must add nothing: an archived space, the
    // office itself and an id of no space. C matches the query but is not listed. That leaves the
    // office, then B and D.
    own.briefingSpaces = {gone.id, d.id, b.id, office.id, newId()};
    World w = libfix::campus({office, b, c, d}, 0, own);
    w.archivedSpaces = QList<CampusSpace>{gone};
    const QList<Search::Group> groups = Search::results(w, QStringLiteral("comum"));
    EXPECT_EQ(spaces(groups), (QStringList{"Gabinete", "B", "D"}));
    EXPECT_EQ(groups.at(2).spaceID, d.id);

    // Any other space searches only itself, whatever it authorises.
    WorkspaceData bWork = *b.work;
    bWork.briefingSpaces = {c.id, d.id};
    // Index 1 makes B the active space.
    const World fromB = libfix::campus({office, b, c, d}, 1, bWork);
    EXPECT_EQ(spaces(Search::results(fromB, QStringLiteral("comum"))), QStringList{"B"});

    // A space without matches gives no header.
    EXPECT_EQ(spaces(Search::results(w, QStringLiteral("outra"))), QStringList{"D"});
    EXPECT_TRUE(Search::results(World(), QStringLiteral("comum")).isEmpty());
}
