/*
 * Pins the JSON form of project, note, event and inbox records. Fixed lines of JSON are decoded
 * whole or with one key altered, and records built in code are encoded and read back. Together the
 * tests settle three rules: a required key must be present and well formed even where a new record
 * has a default for it, an optional key may be missing or null, and an optional without a value is
 * not written. The tests share only constants, so they can run in any order.
 */
#include "json_cases.h"

#include "records/work.h"

using testing_json::keysOf;
using testing_json::withKey;
using testing_json::withoutKey;

namespace {
const QByteArray kId = "\"0F8FAD5B-D9CB-469F-A165-70867728950E\"";
// Holds the required keys and no optional one, so a case made by changing a single key has a
// single reason to be refused.
const QByteArray kProjectJson = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Site","detail":"","archived":false})";
const QByteArray kNote = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Ideias","text":"","archived":false})";
// The half second is deliberate input: it must come through decoding unrounded.
const QByteArray kEvent = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Reunião","date":800000000.5,)"
                          R"("detail":"","archived":false})";
const QByteArray kInbox = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Orçamento","detail":"",)"
                          R"("source":"Registo manual","created":800000000,"processed":false})";
} // namespace

TEST(WorkRecords, NewRecordsHaveTheirDefaultsAndOnlyRequiredKeys)
{
    const WorkProject p(QStringLiteral("Site"));
    EXPECT_FALSE(p.id.isNull());
    EXPECT_TRUE(p.detail.isEmpty());
    EXPECT_FALSE(p.archived);
    // Tests presence, not content: one optional holding any value is enough to fail the line.
    EXPECT_FALSE(p.spaceID || p.clientID || p.routineKey);
    // An optional without a value leaves no key behind, not even a null one.
    EXPECT_EQ(keysOf(json::encode(p)), (QStringList{"archived", "detail", "id", "title"}));

    const WorkNote n(QStringLiteral("Ideias"));
    EXPECT_FALSE(n.id.isNull());
    EXPECT_FALSE(n.projectID.has_value());
    EXPECT_EQ(keysOf(json::encode(n)), (QStringList{"archived", "id", "text", "title"}));

    const WorkEvent e(QStringLiteral("Reunião"), Instant{1000});
    EXPECT_FALSE(e.isAllDay());
    // An event without an end or an all-day flag writes neither key, and isAllDay() reads the
    // missing flag as false.
    EXPECT_EQ(keysOf(json::encode(e)), (QStringList{"archived", "date", "detail", "id", "title"}));

    const WorkInbox i(QStringLiteral("Orçamento"), Instant{42});
    // The source was not passed in, so this is the default; mail carries the other text, checked
    // below.
    EXPECT_EQ(i.source, QStringLiteral("Registo manual"));
    EXPECT_EQ(i.created, Instant{42});
    EXPECT_FALSE(i.processed);
    EXPECT_FALSE(i.externalID.has_value());
    EXPECT_EQ(keysOf(json::encode(i)), (QStringList{"created", "detail", "id", "processed", "source", "title"}));
    EXPECT_EQ(WorkInbox::mailSource(), QStringLiteral("E-mail · IMAP"));
}

TEST(WorkRecords, StrictReadingRefusesMissingDefaultedKeysAndBadValues)
{
    // Each row gives a label, the altered JSON and the key that was altered. An optional key may
    // be left out but not malformed: "abc" is no id, and 3 is not taken as text.
    testing_json::expectRefused<WorkProject>({
        {"project without detail", withoutKey(kProjectJson, "detail"), "detail"},
        {"project without archived", withoutKey(kProjectJson, "archived"), "archived"},
        {"project with null title", withKey(kProjectJson, "title", "null"), "title"},
        {"project with bad client id", withKey(kProjectJson, "clientID", "\"abc\""), "clientID"},
        {"routine key as number", withKey(kProjectJson, "routineKey", "3"), "routineKey"},
    });
    testing_json::expectRefused<WorkNote>({
        {"note without text", withoutKey(kNote, "text"), "text"},
        {"note without id", withoutKey(kNote, "id"), "id"},
    });
    // No value is coerced: the text "true" does not pass for the boolean true, nor a word for a
    // date.
    testing_json::expectRefused<WorkEvent>({
        {"event without detail", withoutKey(kEvent, "detail"), "detail"},
        {"event without date", withoutKey(kEvent, "date"), "date"},
        {"all day as text", withKey(kEvent, "allDay", "\"true\""), "allDay"},
        {"end date as text", withKey(kEvent, "endDate", "\"amanhã\""), "endDate"},
    });
    // A new inbox record fills in its source and its processed flag by itself, but reading does
    // not: their absence is an error.
    testing_json::expectRefused<WorkInbox>({
        {"inbox without source", withoutKey(kInbox, "source"), "source"},
        {"inbox without created", withoutKey(kInbox, "created"), "created"},
        {"inbox without processed", withoutKey(kInbox, "processed"), "processed"},
    });
}

TEST(WorkRecords, OptionalKeysReadAbsentFromMissingOrNullAndAreNotWrittenBack)
{
    const WorkEvent plain = json::decode<WorkEvent>(kEvent);
    // For allDay this asks whether a value is there; a stored false would count as present and
    // fail the line.
    EXPECT_FALSE(plain.endDate || plain.recurrence || plain.allDay || plain.taskID || plain.projectID || plain.clientID);
    EXPECT_FALSE(plain.isAllDay());
    // Exact comparison is sound here because one half has an exact binary form.
    EXPECT_EQ(plain.date.seconds, 800000000.5);

    const WorkEvent nullEnd = json::decode<WorkEvent>(withKey(kEvent, "endDate", "null"));
    EXPECT_FALSE(nullEnd.endDate.has_value());
    // Null and missing become the same state, so a null that was read is dropped on the next
    // write.
    EXPECT_FALSE(json::encode(nullEnd).contains("endDate"));

    // Any repetition text is kept as it stands.
    const WorkEvent odd = json::decode<WorkEvent>(withKey(kEvent, "recurrence", "\"De vez em quando\""));
    EXPECT_EQ(odd.recurrence, QStringLiteral("De vez em quando"));
    EXPECT_TRUE(json::encode(odd).contains("\"recurrence\":\"De vez em quando\""));

    // An explicit false is not the same as no value: it stays present and is written back, unlike
    // the null above.
    const WorkEvent allDayFalse = json::decode<WorkEvent>(withKey(kEvent, "allDay", "false"));
    ASSERT_TRUE(allDayFalse.allDay.has_value());
    EXPECT_TRUE(json::encode(allDayFalse).contains("\"allDay\":false"));

    const WorkInbox mail = json::decode<WorkInbox>(withKey(kInbox, "externalID", "\"<abc@mail>\""));
    EXPECT_EQ(mail.externalID, QStringLiteral("<abc@mail>"));
    EXPECT_FALSE(json::decode<WorkInbox>(withKey(kInbox, "externalID", "null")).externalID.has_value());
}

TEST(WorkRecords, FullRecordsRoundTrip)
{
    WorkProject p(QStringLiteral("Campanha"), QStringLiteral("Verão"));
    p.spaceID = newId();
    p.clientID = newId();
    p.routineKey = QStringLiteral("chave-2026-03");
    p.archived = true;
    const QByteArray pj = json::encode(p);
    // Comparing text with text covers every written key without needing equality between records.
    EXPECT_EQ(json::encode(json::decode<WorkProject>(pj)), pj);
    // The order of keys is part of the expected output, with the id ahead of the space.
    EXPECT_LT(pj.indexOf("\"id\""), pj.indexOf("\"spaceID\""));

    // The line break checks that text is escaped on writing and restored on reading.
    WorkNote n(QStringLiteral("Nota"), QStringLiteral("linha 1\nlinha 2"), newId());
    const QByteArray nj = json::encode(n);
    // Optional keys can come first: projectID leads here although archived sorts before it, so the
    // output is not alphabetical.
    EXPECT_TRUE(nj.startsWith("{\"projectID\""));
    EXPECT_EQ(json::encode(json::decode<WorkNote>(nj)), nj);

    // Quarters of a second are exact in binary, so both instants can be compared without a
    // tolerance.
    WorkEvent e(QStringLiteral("Bloco"), Instant{800000000.25});
    e.projectID = newId();
    e.clientID = newId();
    e.endDate = Instant{800003600.75};
    e.recurrence = QStringLiteral("Semanal");
    e.allDay = true;
    e.taskID = newId();
    const QByteArray ej = json::encode(e);
    const WorkEvent eb = json::decode<WorkEvent>(ej);
    EXPECT_EQ(eb.endDate->seconds, 800003600.75);
    EXPECT_TRUE(eb.isAllDay());
    EXPECT_EQ(json::encode(eb), ej);

    WorkInbox i(QStringLiteral("Pedido"), Instant{5}, QStringLiteral("corpo"), WorkInbox::mailSource());
    i.externalID = QStringLiteral("<id@x>");
    i.processed = true;
    // Every field now differs from its default or is set, so a key lost on either side would
    // change the second text.
    const QByteArray ij = json::encode(i);
    EXPECT_TRUE(ij.startsWith("{\"externalID\""));
    EXPECT_EQ(json::encode(json::decode<WorkInbox>(ij)), ij);
}
