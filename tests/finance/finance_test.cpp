/*
 * Pins the stored JSON form of finance records and the rules for merging an imported batch into a
 * book. The record tests compare encoded bytes, so key order and omitted fields count, and check
 * that a failed decode names the path of the bad value. The import tests build a book in memory,
 * call importEntries with a batch, a list of keys to archive and a time, then check the entries by
 * position. There externalID links an incoming entry to a stored one.
 */
#include "json_cases.h"

#include "finance/finance.h"

using namespace testing_json;

namespace {
// Encoder output is compared with this text byte for byte, so its key order, upper-case id and
// lack of spaces matter. The amount is the largest qint64, which a double cannot hold exactly.
const QByteArray kEntry = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Fatura 12","cents":9223372036854775807,)"
                          R"("kind":"Saída","state":"Por confirmar","date":760000000,"category":"Geral","entity":"Papelaria",)"
                          R"("archived":false})";

// A null key leaves externalID unset, so the entry cannot be matched by an import. The unknown
// state differs from the settled one stored in the merge test, so a state wrongly taken from the
// import would show.
FinanceEntry imported(const char *key, const QString &title, qint64 cents)
{
    FinanceEntry e(title, cents, FinanceKind::income, Instant{100});
    e.state = PaymentState::unknown;
    if (key)
        e.externalID = QString::fromLatin1(key);
    return e;
}
} // namespace

TEST(FinanceRecords, NewEntryAndEmptyBookDefaults)
{
    const FinanceEntry e(QStringLiteral("Venda"), 1250, FinanceKind::income, Instant{5});
    EXPECT_FALSE(e.id.isNull());
    EXPECT_EQ(e.state, PaymentState::pending);
    EXPECT_EQ(e.category, QStringLiteral("Geral"));
    EXPECT_TRUE(e.entity.isEmpty());
    EXPECT_FALSE(e.archived);
    // The names are compared in alphabetical order, while the encoder itself writes id first, as
    // kEntry shows. Optional fields without a value, such as due or clientID, get no key at all.
    EXPECT_EQ(keysOf(json::encode(e)),
              (QStringList{"archived", "category", "cents", "date", "entity", "id", "kind", "state", "title"}));

    EXPECT_EQ(json::encode(FinanceData()), QByteArray(R"({"entries":[],"showOnDashboard":false})"));
    EXPECT_EQ(FinanceKinds::all(), (QList<FinanceKind>{FinanceKind::income, FinanceKind::expense}));
    EXPECT_EQ(PaymentStates::label(PaymentState::unknown), QStringLiteral("Por confirmar"));
}

TEST(FinanceRecords, StoredEntryRoundTripsAndNullsReadAsAbsent)
{
    const FinanceEntry e = json::decode<FinanceEntry>(kEntry);
    EXPECT_EQ(e.cents, std::numeric_limits<qint64>::max());
    EXPECT_EQ(e.kind, FinanceKind::expense);
    EXPECT_EQ(e.state, PaymentState::unknown);
    EXPECT_EQ(json::encode(e), kEntry);

    // Chopping the closing brace lets the null members be appended; the added text brings its own
    // brace.
    QByteArray nulls = kEntry;
    nulls.chop(1);
    nulls += R"(,"due":null,"paidDate":null,"externalID":null,"projectID":null,"clientID":null})";
    EXPECT_EQ(json::encode(json::decode<FinanceEntry>(nulls)), kEntry);

    FinanceData book;
    book.entries = {e};
    book.companyID = 42;
    book.companyName = QStringLiteral("Loja, Lda.");
    book.importedAt = Instant{1.5};
    const QByteArray j = json::encode(book);
    EXPECT_EQ(json::encode(json::decode<FinanceData>(j)), j);
}

TEST(FinanceRecords, ABadEntryFailsTheBookAtItsPath)
{
    // A value beyond 64 bits must fail rather than wrap.
    QByteArray tooBig = kEntry;
    // This is one above the qint64 maximum; wrapped, it would read as -9223372036854775808.
    tooBig.replace("9223372036854775807", "9223372036854775808");
    // Each bad entry follows a good one, so the path must carry index 1. Required keys fail when
    // missing, even category, which the constructor fills with "Geral". The accent counts: "Saida"
    // is refused where "Saída" reads as expense. clientID may be null or absent, yet a malformed
    // value still fails.
    expectFailures<FinanceData>({
        {withoutKey(kEntry, "category"), "entries[1].category"},
        {withoutKey(kEntry, "state"), "entries[1].state"},
        {withoutKey(kEntry, "entity"), "entries[1].entity"},
        {withoutKey(kEntry, "archived"), "entries[1].archived"},
        {withKey(kEntry, "kind", "\"Saida\""), "entries[1].kind"},
        {withKey(kEntry, "state", "\"pendente\""), "entries[1].state"},
        {withKey(kEntry, "cents", "\"12\""), "entries[1].cents"},
        {withKey(kEntry, "cents", "1.5"), "entries[1].cents"},
        {tooBig, "entries[1].cents"},
        {withKey(kEntry, "clientID", "\"x\""), "entries[1].clientID"},
    }, [](const QByteArray &e) -> QByteArray { return R"({"showOnDashboard":true,"entries":[)" + kEntry + "," + e + "]}"; });
    // showOnDashboard is required although a new FinanceData starts with false; the three fields
    // checked below may be absent.
    EXPECT_EQ(failurePath<FinanceData>(R"({"entries":[]})"), QStringLiteral("showOnDashboard"));
    const FinanceData bare = json::decode<FinanceData>(R"({"entries":[],"showOnDashboard":true})");
    EXPECT_FALSE(bare.companyID || bare.companyName || bare.importedAt);
}

TEST(FinanceImport, EmptyImportOnlyStampsTheTime)
{
    FinanceData book;
    book.entries = {imported("a", QStringLiteral("A"), 1)};
    book.showOnDashboard = true;
    book.companyID = 7;
    const QByteArray before = json::encode(book.entries);
    book.importEntries({}, {}, Instant{99});
    EXPECT_EQ(json::encode(book.entries), before);
    EXPECT_EQ(book.importedAt, Instant{99});
    EXPECT_TRUE(book.showOnDashboard);
    EXPECT_EQ(book.companyID, 7);
}

TEST(FinanceImport, SameKeyKeepsTheUsersDecisionsAndTakesTheDocument)
{
    FinanceEntry stored = imported("doc-1", QStringLiteral("Antiga"), 100);
    stored.state = PaymentState::settled;
    stored.paidDate = Instant{50};
    stored.projectID = newId();
    stored.clientID = newId();
    stored.due = Instant{60};
    stored.category = QStringLiteral("Velha");
    FinanceData book;
    // The keyless entry comes first, so the match at index 1 has to be found by key and not by
    // position.
    book.entries = {FinanceEntry(QStringLiteral("Manual"), 5, FinanceKind::expense, Instant{0}), stored};

    // The incoming entry carries state unknown and no paidDate, project or client, and none of
    // these may overwrite the stored values. Its empty due, however, must clear the stored 60,
    // because due belongs to the document.
    FinanceEntry in = imported("doc-1", QStringLiteral("Nova"), 200);
    in.kind = FinanceKind::expense;
    in.category = QStringLiteral("Serviços");
    in.entity = QStringLiteral("Cliente X");
    in.date = Instant{70};
    in.due = std::nullopt;
    in.paidDate = std::nullopt;
    book.importEntries({in}, {}, Instant{1});

    // ASSERT leaves the test on a mismatch, so the index below cannot run past the end.
    ASSERT_EQ(book.entries.size(), 2);
    const FinanceEntry &m = book.entries[1];
    EXPECT_EQ(m.id, stored.id);
    EXPECT_EQ(m.state, PaymentState::settled);
    EXPECT_EQ(m.paidDate, Instant{50});
    EXPECT_EQ(m.projectID, stored.projectID);
    EXPECT_EQ(m.clientID, stored.clientID);
    EXPECT_EQ(m.title, QStringLiteral("Nova"));
    EXPECT_EQ(m.cents, 200);
    EXPECT_EQ(m.kind, FinanceKind::expense);
    EXPECT_EQ(m.date, Instant{70});
    EXPECT_FALSE(m.due);
    EXPECT_EQ(m.category, QStringLiteral("Serviços"));
    EXPECT_EQ(m.entity, QStringLiteral("Cliente X"));
}

TEST(FinanceImport, FirstMatchWinsAndNewKeysAppendInOrder)
{
    FinanceData book;
    book.entries = {imported("dup", QStringLiteral("Primeira"), 1), imported("dup", QStringLiteral("Segunda"), 2)};
    const FinanceEntry manual = imported(nullptr, QStringLiteral("Sem chave"), 3);
    const FinanceEntry n1 = imported("new", QStringLiteral("N1"), 4);
    const FinanceEntry n2 = imported("new", QStringLiteral("N2"), 5);
    const FinanceEntry other = imported("z", QStringLiteral("Z"), 6);
    // Traced: "dup" updates index 0 and leaves "Segunda" alone, manual lands at 2, n1 at 3, manual
    // again at 4 because keyless entries are appended without comparison, and other at 5. Then n2
    // finds the key that n1 added and updates index 3.
    book.importEntries({manual, imported("dup", QStringLiteral("Atualizada"), 9), n1, manual, other, n2}, {}, Instant{1});

    EXPECT_EQ(pluck(book.entries, &FinanceEntry::title), (QStringList{"Atualizada", "Segunda", "Sem chave", "N2", "Sem chave", "Z"}));
    // The second entry with a key new to the book replaced the first in
    // place and took over its identity.
    EXPECT_EQ(book.entries[3].id, n1.id);
    EXPECT_EQ(book.entries[3].cents, 5);
}

TEST(FinanceImport, ArchiveKeysArchiveBeforeMergingAndNeverUnarchive)
{
    FinanceEntry keep = imported("k", QStringLiteral("K"), 1);
    keep.archived = true;
    FinanceEntry hand(QStringLiteral("Manual"), 2, FinanceKind::income, Instant{0});
    FinanceData book;
    book.entries = {keep, imported("gone", QStringLiteral("G"), 3), hand};

    FinanceEntry newcomer = imported("fresh", QStringLiteral("F"), 4);
    // "gone" is in both the book and the batch, so its flag must survive the refresh from an
    // unarchived copy. "fresh" exists only in the batch when archiving runs, so it finds nothing
    // to archive. "Manual" is a title, not a key.
    book.importEntries({imported("k", QStringLiteral("K2"), 5), imported("gone", QStringLiteral("G2"), 6), newcomer},
                       {QStringLiteral("gone"), QStringLiteral("fresh"), QStringLiteral("Manual")}, Instant{1});

    ASSERT_EQ(book.entries.size(), 4);
    EXPECT_TRUE(book.entries[0].archived);            // matched, stays archived
    EXPECT_EQ(book.entries[0].title, QStringLiteral("K2"));
    EXPECT_TRUE(book.entries[1].archived);            // archived, then refreshed
    EXPECT_EQ(book.entries[1].title, QStringLiteral("G2"));
    EXPECT_FALSE(book.entries[2].archived);           // no key: never touched
    EXPECT_FALSE(book.entries[3].archived);           // appended with its own flag
    EXPECT_EQ(book.entries[3].id, newcomer.id);
}
