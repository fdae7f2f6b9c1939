/*
 * Checks the JSON form of clients, knowledge pages, monthly routines and project templates. The
 * constants are valid minimal records, and the tests alter one key at a time to see what decoding
 * accepts. New records are built with constructors, which fill in defaults; decoding does not, and
 * refuses a record that lacks one of those keys. Round trips compare encoded text, so key order
 * and absent fields count as well as values.
 */
#include "json_cases.h"

#include "records/client.h"

using testing_json::keysOf;
using testing_json::withKey;
using testing_json::withoutKey;

namespace {
// Holds the required keys alone, in the order encode writes them: one test compares the encoded
// record with this text byte for byte, so moving a key here breaks it.
const QByteArray kClient = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Padaria Sol","contact":"",)"
                           R"("email":"","brief":"","goals":"","voice":"","archived":false})";
// The optional tableID and clientID are left out, which makes this a page tied to neither a table
// nor a client.
const QByteArray kKnowledge = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Horário","text":"9h-18h",)"
                              R"("source":"Introduzido pelo utilizador","confirmed":true,"date":800000000,"archived":false})";
const QByteArray kRoutine = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                            R"("clientID":"1F8FAD5B-D9CB-469F-A165-70867728950E","enabled":true})";
const QByteArray kTemplate = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Lançamento","tasks":[],"anchor":0})";
} // namespace

TEST(ClientRecords, NewRecordsHaveTheirDefaults)
{
    const WorkClient c(QStringLiteral("Padaria"));
    EXPECT_FALSE(c.id.isNull());
    EXPECT_TRUE(c.contact.isEmpty() && c.email.isEmpty() && c.brief.isEmpty() && c.goals.isEmpty() && c.voice.isEmpty());
    // These four are optionals, so each is tested for being present, not for its value.
    EXPECT_FALSE(c.image || c.symbol || c.color || c.frequency);
    EXPECT_FALSE(c.archived);
    // The names are compared in alphabetical order, not in the order written. Optional fields
    // without a value must be missing from the JSON altogether, not written as null.
    EXPECT_EQ(keysOf(json::encode(c)),
              (QStringList{"archived", "brief", "contact", "email", "goals", "id", "name", "voice"}));

    const Knowledge k(QStringLiteral("Horário"), QStringLiteral("9h"), Instant{7});
    // The date is the one handed in, so making a record does not depend on the clock.
    EXPECT_EQ(k.date, Instant{7});
    EXPECT_FALSE(k.id.isNull());
    EXPECT_EQ(k.source, QStringLiteral("Introduzido pelo utilizador"));
    EXPECT_TRUE(k.confirmed);
    EXPECT_FALSE(k.archived);
    EXPECT_FALSE(k.tableID || k.clientID);

    const QUuid client = newId();
    const MonthlyRoutine r(client);
    EXPECT_EQ(r.clientID, client);
    EXPECT_TRUE(r.enabled);
    EXPECT_FALSE(r.agentID.has_value());
    EXPECT_EQ(keysOf(json::encode(r)), (QStringList{"clientID", "enabled", "id"}));

    const ProjectTemplate t(QStringLiteral("Lançamento"), {}, Instant{0});
    EXPECT_EQ(keysOf(json::encode(t)), (QStringList{"anchor", "id", "name", "tasks"}));
}

// Each row gives a label, a record wrong in a single key, and the path the refusal must name.
// Because the rest of the record is valid, the refusal can have no other cause.
TEST(ClientRecords, StrictReadingRefusesMissingDefaultedKeysAndBadValues)
{
    testing_json::expectRefused<WorkClient>({
        {"client without contact", withoutKey(kClient, "contact"), "contact"},
        {"client without voice", withoutKey(kClient, "voice"), "voice"},
        {"client without archived", withoutKey(kClient, "archived"), "archived"},
        {"frequency as text", withKey(kClient, "frequency", "\"3\""), "frequency"},
        {"image not base64", withKey(kClient, "image", "\"***\""), "image"},
        {"symbol as number", withKey(kClient, "symbol", "1"), "symbol"},
    });
    testing_json::expectRefused<Knowledge>({
        {"page without source", withoutKey(kKnowledge, "source"), "source"},
        {"page without confirmed", withoutKey(kKnowledge, "confirmed"), "confirmed"},
        {"page without text", withoutKey(kKnowledge, "text"), "text"},
        {"bad table id", withKey(kKnowledge, "tableID", "\"x\""), "tableID"},
    });
    testing_json::expectRefused<MonthlyRoutine>({
        {"routine without enabled", withoutKey(kRoutine, "enabled"), "enabled"},
        {"routine without client", withoutKey(kRoutine, "clientID"), "clientID"},
    });
    // Null does not stand for an empty list of tasks. For a fault inside the list the path gives
    // position and key: a first task with only a title is refused at tasks[0].id.
    testing_json::expectRefused<ProjectTemplate>({
        {"template without tasks", withoutKey(kTemplate, "tasks"), "tasks"},
        {"template with null tasks", withKey(kTemplate, "tasks", "null"), "tasks"},
        {"template without anchor", withoutKey(kTemplate, "anchor"), "anchor"},
        {"template with a bad task", withKey(kTemplate, "tasks", "[{\"title\":\"x\"}]"), "tasks[0].id"},
    });
}

TEST(ClientRecords, OptionalFieldsStayAbsentAndZeroFrequencyIsAValue)
{
    const WorkClient plain = json::decode<WorkClient>(kClient);
    EXPECT_FALSE(plain.image || plain.symbol || plain.color || plain.frequency);
    // Byte for byte, so reading and writing a record adds no key for the fields it lacks.
    EXPECT_EQ(json::encode(plain), kClient);

    // Zero must not be taken for "not set": the optional holds a value, that value is 0, and it is
    // written out again.
    const WorkClient zero = json::decode<WorkClient>(withKey(kClient, "frequency", "0"));
    ASSERT_TRUE(zero.frequency.has_value());
    EXPECT_EQ(*zero.frequency, 0);
    EXPECT_TRUE(json::encode(zero).contains("\"frequency\":0"));

    const Knowledge common = json::decode<Knowledge>(kKnowledge);
    EXPECT_FALSE(common.tableID || common.clientID);
    EXPECT_FALSE(json::decode<MonthlyRoutine>(kRoutine).agentID.has_value());
}

TEST(ClientRecords, FullRecordsRoundTrip)
{
    WorkClient c(QStringLiteral("Loja"));
    c.contact = QStringLiteral("Ana");
    // The length is given because the bytes include a zero: taken as a plain C string, the array
    // would end after 8 of the 10.
    c.image = Bytes(QByteArray("\x89PNG\r\n\x1a\n\0\1", 10));
    c.symbol = QStringLiteral("cart");
    c.color = QStringLiteral("Azul");
    c.frequency = -2; // stored as given; the clients screen checks it
    const QByteArray cj = json::encode(c);
    const WorkClient cb = json::decode<WorkClient>(cj);
    // The image is compared directly too. Comparing the two encodings alone would miss a field
    // that encode leaves out, since it would be missing from both.
    EXPECT_EQ(cb.image->data(), c.image->data());
    EXPECT_EQ(json::encode(cb), cj);

    Knowledge k(QStringLiteral("Notas"), QStringLiteral("texto"), Instant{12.5});
    k.tableID = newId();
    k.clientID = newId();
    k.confirmed = false;
    const QByteArray kj = json::encode(k);
    // When present, tableID is written first, ahead of id; the order is part of the form.
    EXPECT_TRUE(kj.startsWith("{\"tableID\""));
    EXPECT_EQ(json::encode(json::decode<Knowledge>(kj)), kj);

    // The child names its parent twice, as parent and as dependency. Decoding must keep the ids of
    // the tasks as written: with fresh ones both links would point at nothing.
    WorkTask parent(QStringLiteral("Mãe"));
    WorkTask child(QStringLiteral("Filha"));
    child.parentID = parent.id;
    child.dependencyIDs = QList<QUuid>{parent.id};
    const ProjectTemplate t(QStringLiteral("Modelo"), {parent, child}, Instant{100});
    const ProjectTemplate tb = json::decode<ProjectTemplate>(json::encode(t));
    ASSERT_EQ(tb.tasks.size(), 2);
    EXPECT_EQ(tb.tasks.at(1).parentID, parent.id);
    EXPECT_EQ(tb.tasks.at(0).id, parent.id);
    EXPECT_EQ(json::encode(tb), json::encode(t));
}
