/*
 * Checks how knowledge pages are listed, described, archived and saved within a space's records.
 * Most tests build a WorkspaceData by hand and call KnowledgePages on it directly; the saving test
 * goes through a whole World, since a save names its target space by id. Pages come from one
 * helper that stamps them with a fixed moment, so expected dates do not depend on the day of the
 * run.
 */
#include "library_fixtures.h"

#include "library/knowledge_pages.h"
#include "tables/table.h"

namespace {
const Instant kPagesNow = Days::local(2026, 3, 4, 10, 0);

// Title and text are stored as given, blanks included, which the search and canSave tests rely on.
Knowledge page(const QString &title, const QString &text, bool archived = false)
{
    Knowledge k(title, text, kPagesNow);
    k.archived = archived;
    return k;
}
} // namespace

TEST(KnowledgePages, ListingMatchesTitleThenTextIgnoringCaseButNotAccents)
{
    WorkspaceData space;
    space.knowledge = QList<Knowledge>{page(QStringLiteral("Preços"), QStringLiteral("Tabela de verão")),
                                       page(QStringLiteral("Tom"), QStringLiteral("direto e simples")),
                                       page(QStringLiteral("Velho"), QStringLiteral("arquivado"), true)};
    // The flag chooses between the archived pages and the others; a query searches just the chosen
    // side.
    const auto titles = [&](bool archive, const QString &q) {
        return pluck(KnowledgePages::listed(space, archive, q), &Knowledge::title);
    };
    EXPECT_EQ(titles(false, {}), (QStringList{"Preços", "Tom"}));
    EXPECT_EQ(titles(true, {}), QStringList{"Velho"});
    EXPECT_EQ(titles(false, QStringLiteral("PREÇOS")), QStringList{"Preços"});
    // Case is folded but "c" does not stand for "ç", so this finds nothing although "PREÇOS" does.
    EXPECT_EQ(titles(false, QStringLiteral("precos")), QStringList());
    EXPECT_EQ(titles(false, QStringLiteral("VERÃO")), QStringList{"Preços"});
    // Title and text are searched as one run with nothing between them: "Tom" and "direto e
    // simples" give "Tomdireto e simples", which holds "omdir".
    EXPECT_EQ(titles(false, QStringLiteral("omdir")), QStringList{"Tom"}); // across the seam
    EXPECT_EQ(titles(false, QStringLiteral(" ")), (QStringList{"Preços", "Tom"}));
    EXPECT_EQ(titles(true, QStringLiteral("Preços")), QStringList());
}

TEST(KnowledgePages, ClientLineAndTableFollowWhatTheSpaceStillHolds)
{
    // Client and table are both archived on purpose: a page keeps showing them as long as the
    // space holds them. Only an id that matches nothing falls back, to the common line or to no
    // table.
    WorkspaceData space;
    WorkClient gone(QStringLiteral("Arquivada Lda"));
    gone.archived = true;
    space.clients = QList<WorkClient>{gone};
    WorkTable table(QStringLiteral("Preçário"));
    table.archived = true;
    space.tables = QList<WorkTable>{table};

    Knowledge k = page(QStringLiteral("t"), QStringLiteral("x"));
    EXPECT_EQ(KnowledgePages::clientLine(space, k), KnowledgePages::commonLine());
    k.clientID = gone.id;
    EXPECT_EQ(KnowledgePages::clientLine(space, k), QStringLiteral("Arquivada Lda"));
    k.clientID = newId();
    EXPECT_EQ(KnowledgePages::clientLine(space, k), KnowledgePages::commonLine());

    EXPECT_FALSE(KnowledgePages::linkedTable(space, k));
    k.tableID = table.id;
    ASSERT_TRUE(KnowledgePages::linkedTable(space, k));
    EXPECT_EQ(KnowledgePages::linkedTable(space, k)->title, QStringLiteral("Preçário"));
    k.tableID = newId();
    EXPECT_FALSE(KnowledgePages::linkedTable(space, k));

    k.source = QStringLiteral("Introduzido pelo utilizador");
    EXPECT_EQ(KnowledgePages::sourceLine(k), QStringLiteral("Introduzido pelo utilizador · 4 de mar. de 2026"));
}

TEST(KnowledgePages, ArchivingFlipsOnlyTheFlag)
{
    WorkspaceData space;
    Knowledge k = page(QStringLiteral("t"), QStringLiteral("x"));
    // Set before the toggle so that the checks below would notice if archiving reset the
    // confirmation or dropped the client.
    k.confirmed = false;
    k.clientID = newId();
    space.knowledge = QList<Knowledge>{k};
    KnowledgePages::toggleArchived(space, k.id);
    const Knowledge after = space.knowledge->at(0);
    EXPECT_TRUE(after.archived);
    EXPECT_EQ(after.date, k.date);
    EXPECT_EQ(after.clientID, k.clientID);
    EXPECT_FALSE(after.confirmed);
    KnowledgePages::toggleArchived(space, k.id);
    EXPECT_FALSE(space.knowledge->at(0).archived);
}

TEST(KnowledgePages, SavingUpsertsIntoTheTargetSpace)
{
    // The first space is the active one, so saves to it show in w.workspace(), while those to the
    // second are read from that space's own entry.
    CampusSpace a = libfix::space(QStringLiteral("A")), b = libfix::space(QStringLiteral("B"));
    World w = libfix::campus({a, b});
    const Knowledge first = page(QStringLiteral("Primeira"), QStringLiteral("x"));
    const Knowledge second = page(QStringLiteral("Segunda"), QStringLiteral("y"));

    // A space without a list gets one with just this page.
    KnowledgePages::save(w, a.id, first, {}, {});
    ASSERT_TRUE(w.workspace().knowledge);
    EXPECT_EQ(pluck(w.workspace().knowledge, &Knowledge::title), QStringList{"Primeira"});
    KnowledgePages::save(w, a.id, second, {}, {});
    // The copy keeps the first page's id, so saving replaces that page where it stands instead of
    // adding a third, and its title keeps the spaces around it.
    Knowledge edited = first;
    edited.title = QStringLiteral("  Primeira, revista  ");
    const QUuid client = newId(), table = newId();
    KnowledgePages::save(w, a.id, edited, uuidText(client), uuidText(table));
    // A copy of the list, so the page passed to the next save still carries its client and table;
    // the picker values given with it override both.
    const QList<Knowledge> pages = *w.workspace().knowledge;
    EXPECT_EQ(pluck(pages, &Knowledge::title), (QStringList{"  Primeira, revista  ", "Segunda"}));
    EXPECT_EQ(pages.at(0).clientID, client);
    EXPECT_EQ(pages.at(0).tableID, table);
    EXPECT_EQ(pages.at(0).id, first.id);

    // Empty or malformed picker values mean none.
    KnowledgePages::save(w, a.id, pages.at(0), {}, QStringLiteral("tabela"));
    EXPECT_FALSE(w.workspace().knowledge->at(0).clientID);
    EXPECT_FALSE(w.workspace().knowledge->at(0).tableID);

    // Another space's list; a space that is gone refuses.
    KnowledgePages::save(w, b.id, second, {}, {});
    EXPECT_EQ(pluck(w.space(b.id)->work->knowledge, &Knowledge::title), QStringList{"Segunda"});
    // A fresh id belongs to no space in the campus, so save throws and the message is compared.
    EXPECT_EQ(refusal([&] { KnowledgePages::save(w, newId(), second, {}, {}); }),
              QStringLiteral("O espaço de destino já não existe."));
}

TEST(KnowledgePages, BlankPagesCannotBeSaved)
{
    const Knowledge fresh = KnowledgePages::blank(kPagesNow);
    EXPECT_EQ(fresh.source, QStringLiteral("Introduzido pelo utilizador"));
    EXPECT_TRUE(fresh.confirmed);
    EXPECT_FALSE(fresh.archived || fresh.clientID || fresh.tableID);
    // Title and text must each hold something besides whitespace, line feeds and tabs included;
    // spaces around real content do no harm, as " x " with " y " shows.
    const struct {
        const char *title, *text;
        bool can;
    } rows[] = {{"", "x", false}, {"x", "", false}, {" \n ", "x", false}, {"x", "\t\n", false}, {" x ", " y ", true}};
    for (const auto &r : rows)
        EXPECT_EQ(KnowledgePages::canSave(page(QString::fromUtf8(r.title), QString::fromUtf8(r.text))), r.can)
            << r.title << "|" << r.text;
}
