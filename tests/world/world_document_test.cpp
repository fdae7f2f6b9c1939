/*
 * Pins the JSON text form of a world and of the record set inside it. Cases start from two small
 * valid texts, add or remove one key, then decode the result and compare the re-encoded bytes, the
 * decoded fields or the place named by the error. Encoding is compared byte for byte, so a change
 * in key order or in which absent values are written shows up here. Refusals are checked by path,
 * so a decoder must carry its position down through nested objects and lists.
 */
#include "json_cases.h"
#include "finance/finance.h"

#include "world/world.h"
#include "world/world_codec.h"

using testing_json::keysOf;

namespace {
// Key order and spacing matter, because a default World must encode to exactly these bytes,
// including the room and furniture names.
const QByteArray kMinimalWorld = R"({"room":"Sala de reuniões","furniture":"Carvalho","departments":[],"bots":[],"decisions":[]})";
const QByteArray kEmptyRecords = R"({"tasks":[],"projects":[],"notes":[],"events":[],"inbox":[],"briefingSpaces":[]})";

// The argument is spliced in as raw JSON, so a string value would have to bring its own quotes.
QByteArray worldWithWork(const QByteArray &work)
{
    return testing_json::withKey(kMinimalWorld, "work", work);
}
} // namespace

TEST(RecordSet, EmptySetWritesExactlyItsSixLists)
{
    const QByteArray j = json::encode(WorkspaceData());
    EXPECT_EQ(keysOf(j), (QStringList{"briefingSpaces", "events", "inbox", "notes", "projects", "tasks"}));
    EXPECT_EQ(json::encode(json::decode<WorkspaceData>(kEmptyRecords)), j);
}

TEST(RecordSet, OptionalCollectionsKeepAbsentNullAndEmptyApart)
{
    const auto absent = json::decode<WorkspaceData>(kEmptyRecords);
    // An explicit null decodes like a missing key and is not written back, while an empty list
    // stays present and is written as [].
    const auto null = json::decode<WorkspaceData>(testing_json::withKey(kEmptyRecords, "clients", "null"));
    const auto empty = json::decode<WorkspaceData>(testing_json::withKey(kEmptyRecords, "clients", "[]"));
    EXPECT_FALSE(absent.clients || null.clients);
    ASSERT_TRUE(empty.clients);
    EXPECT_FALSE(json::encode(null).contains("clients"));
    EXPECT_TRUE(json::encode(empty).contains("\"clients\":[]"));

    WorkspaceData d;
    // The fraction makes this comparison catch an encoder that rounds or shortens the number.
    d.shopifyUpdated = Instant{812345678.987654};
    EXPECT_EQ(json::decode<WorkspaceData>(json::encode(d)).shopifyUpdated, d.shopifyUpdated);
    EXPECT_FALSE(json::encode(json::decode<WorkspaceData>(testing_json::withKey(kEmptyRecords, "laterField", "1"))).contains("laterField"));
}

TEST(WorldDocument, MinimalWorldReadsAndWritesBackExactly)
{
    const World w = WorldCodec::decode(kMinimalWorld);
    EXPECT_FALSE(w.spaces || w.work || w.studio || w.activeSpaceID || w.productVersion);
    EXPECT_EQ(WorldCodec::encode(w), kMinimalWorld);
    EXPECT_EQ(WorldCodec::encode(World()), kMinimalWorld);
    const Studio initial = Studio::initial(QStringLiteral("Carvalho"));
    // With no stored plan, environment() builds one from the furniture name. Only the object count
    // and width are compared here; a stored plan, below, must come back equal as a whole.
    EXPECT_EQ(w.environment().objects.size(), initial.objects.size());
    EXPECT_EQ(w.environment().width, initial.width);
    World withPlan = w;
    withPlan.studio = initial;
    EXPECT_EQ(withPlan.environment(), initial);
    // Unknown keys are accepted but dropped, so decoding and saving such a text loses them.
    EXPECT_EQ(WorldCodec::encode(WorldCodec::decode(testing_json::withKey(kMinimalWorld, "fromANewerVersion", "{}"))), kMinimalWorld);
}

TEST(WorldDocument, AnyBadValueFailsTheWholeWorldNamingWhere)
{
    // The state is spelled without its accent, which must be refused rather than matched loosely.
    const QByteArray run = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","taskID":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                           R"("agentID":"0F8FAD5B-D9CB-469F-A165-70867728950E","state":"Concluido","model":"x","started":1})";
    const QByteArray good = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Loja","purpose":"","symbol":"cart",)"
                            R"("studio":)" + json::encode(Studio()) + R"(,"workstations":{},"conversation":[],"work":)" + kEmptyRecords + "}";
    // The attachment has no id, and its unknown key "bad" is ignored, so the error names
    // attachments[0].id.
    const QByteArray space = testing_json::withKey(good, "work", testing_json::withKey(kEmptyRecords, "attachments", R"([{"bad":1}])"));
    // Each row gives a label, the text and the path expected in the error: dots join keys and [0]
    // is a list position.
    testing_json::expectRefused<World>({
        {"empty object", "{}", "room"},
        {"null bots", testing_json::withKey(kMinimalWorld, "bots", "null"), "bots"},
        {"run state without accent", worldWithWork(testing_json::withKey(kEmptyRecords, "runs", "[" + run + "]")), "work.runs[0].state"},
        {"finance entry without category",
         worldWithWork(testing_json::withKey(kEmptyRecords, "finance",
                                             R"({"entries":[{"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"x","cents":1,"kind":"Entrada","state":"Pendente","date":1}]})")),
         "work.finance.entries[0].category"},
        {"record set without briefingSpaces", worldWithWork(testing_json::withoutKey(kEmptyRecords, "briefingSpaces")), "work.briefingSpaces"},
        {"attachment deep in a space", testing_json::withKey(kMinimalWorld, "spaces", "[" + space + "]"), "spaces[0].work.attachments[0].id"},
        {"space without workstations", testing_json::withKey(kMinimalWorld, "spaces", "[" + testing_json::withoutKey(good, "workstations") + "]"), "spaces[0].workstations"},
        // Read in one pass, a missing key is known only at its object's end:
        // a bad value met before it is what is reported.
        {"a bad value before a missing key", testing_json::withKey(kMinimalWorld, "spaces", "[" + testing_json::withoutKey(space, "workstations") + "]"), "spaces[0].work.attachments[0].id"},
    });
}

TEST(WorldDocument, FullWorldRoundTripsByteForByte)
{
    World w;
    w.userName = QStringLiteral("Ana");
    w.scopeVersion = 1;
    // The quotes in the name must be escaped on writing and restored on reading.
    CampusSpace s(QStringLiteral("Loja \"Central\""), QStringLiteral("Vendas"), QStringLiteral("cart"), Studio::initial(QStringLiteral("Nogueira")));
    s.workstations.insert(QStringLiteral("Tu"), newId());
    WorkspaceData d;
    d.tasks.append(WorkTask(QStringLiteral("Tarefa")));
    // Nine printable characters and two control bytes make the length 11; change it together with
    // the literal.
    d.attachments = QList<WorkAttachment>{WorkAttachment(QStringLiteral("a.pdf"), Bytes(QByteArray("%PDF-1.4 \x01\x02", 11)), std::nullopt, std::nullopt, Instant{3})};
    d.finance = FinanceData();
    s.work = d;
    s.personal = true;
    w.spaces = QList<CampusSpace>{s};
    w.activeSpaceID = s.id;
    w.work = d;
    const QByteArray once = WorldCodec::encode(w);
    EXPECT_EQ(WorldCodec::encode(WorldCodec::decode(once)), once);
    // The text written with the flag set is not compared itself; it must decode to a world whose
    // plain encoding is the same.
    EXPECT_EQ(WorldCodec::encode(WorldCodec::decode(WorldCodec::encode(w, true))), once);
}
