// The stored names of every record's keys, each with a literal value, read
// from the document the table spells and written back byte for byte. Users'
// files depend on these names: a key misspelt or left out of a record's
// field list reads as absent or fails, and the written text then differs.
// Lists are left empty here; the records inside them have tables of their own.
#include "json_cases.h"
#include "finance/finance.h"

#include "platform/notification_centre.h"
#include "world/world.h"

namespace {
// One member of the JSON object under test. Both pointers are copied as they are, and the tables
// fill them with string literals, which outlive the call.
struct Key {
    // Goes between quotes with no escaping, so it must be plain ASCII without quotes or
    // backslashes.
    const char *name;
    // Raw JSON spliced in after the colon. A text value has to bring its own quotes, which is why
    // the tables use raw strings such as R"("texto 2")", while numbers, true, [] and {} stand
    // bare.
    const char *json;
};

// Joins the table into one compact JSON object, decodes it as T, encodes the result and compares.
// T appears nowhere in the parameters, so each call has to name it. The table's order matters: it
// becomes the order of the document, and the encoder must write its fields in that same order.
template <class T>
void expectExactKeys(std::initializer_list<Key> keys)
{
    QByteArray document = "{";
    QStringList names;
    for (const Key &k : keys) {
        // Only the opening brace is there before the first key, so size 1 means no comma yet. An
        // empty table would give "{}".
        if (document.size() > 1)
            document += ',';
        // The leading '"' is added to a QByteArray, so the whole chain is byte array
        // concatenation. No spaces are put in, because the encoder's output is compared byte for
        // byte and has to be just as compact.
        document += '"' + QByteArray(k.name) + "\":" + k.json;
        names << QString::fromLatin1(k.name);
    }
    document += '}';
    // List equality depends on order, so the expected names are sorted before the comparison, and
    // that check is about which keys exist, not where they stand. For WorkNote the list becomes
    // archived, id, projectID, text, title. The document itself is already built and keeps the
    // table's order.
    names.sort();
    try {
        // Decoding and encoding share the try block, so a DecodeError from either skips both
        // comparisons and is reported below.
        const QByteArray written = json::encode(json::decode<T>(document));
        // the keys first, for a readable failure; then every byte
        EXPECT_EQ(testing_json::keysOf(written), names);
        // Catches what the key lists can't: a changed value, a different field order, another
        // number format or added whitespace. It is an EXPECT, so it still runs when the key check
        // has failed and both differences are printed.
        EXPECT_EQ(written, document);
    } catch (const json::DecodeError &e) {
        // Turns the exception into an ordinary test failure carrying the decoder's own message,
        // which says more than an uncaught exception would.
        ADD_FAILURE() << "not read: " << e.message().toStdString();
    }
}
} // namespace

// The placeholders carry a running number, so a value that lands under the wrong key shows. Here
// productVersion is 1001, userName "texto 2", scopeVersion 1003 and shopifyUpdated 700000004;
// booleans and empty containers use up no number. The count runs on through the nested objects,
// and in UUIDs it is hexadecimal: activeSpaceID is the eleventh value, hence 0B.
TEST(StoredKeys, World)
{
    expectExactKeys<World>({
        {"productVersion", R"(1001)"},
        {"userName", R"("texto 2")"},
        {"coreAppearances", R"({})"},
        {"onboardingComplete", R"(true)"},
        {"scopeVersion", R"(1003)"},
        {"work", R"({"removedAgents":[],"tables":[],"calendarLinks":[],"shopifyUpdated":700000004,"orders":[],"localReports":[],"templates":[],"attachments":[],"runs":[],"clients":[],"knowledge":[],"routines":[],"hiddenWidgets":[],"deferredQuestions":[],"finance":{"entries":[],"showOnDashboard":true,"companyID":1005,"companyName":"texto 6","importedAt":700000007},"calendarIDs":[],"mail":{"host":"texto 8","user":"texto 9","updated":700000010},"tasks":[],"projects":[],"notes":[],"events":[],"inbox":[],"briefingSpaces":[]})"},
        {"spaces", R"([])"},
        {"archivedSpaces", R"([])"},
        {"activeSpaceID", R"("1000000B-000B-400B-8000-00000000000B")"},
        {"room", R"("texto 12")"},
        {"furniture", R"("texto 13")"},
        {"departments", R"([])"},
        {"bots", R"([])"},
        {"decisions", R"([])"},
        {"studio", R"({"width":1014,"depth":1015,"floor":"texto 16","wall":"texto 17","pattern":"texto 18","objects":[],"architect":{"skin":"texto 19","hair":"texto 20","outfit":"texto 21","hairstyle":"texto 22","glasses":true},"zones":[],"partitions":[]})"},
        {"officeVersion", R"(1023)"},
        {"layoutBackup", R"({"width":1024,"depth":1025,"floor":"texto 26","wall":"texto 27","pattern":"texto 28","objects":[],"architect":{"skin":"texto 29","hair":"texto 30","outfit":"texto 31","hairstyle":"texto 32","glasses":true},"zones":[],"partitions":[]})"},
        {"workstations", R"({})"},
        {"conversation", R"([])"},
    });
}

// Shares many keys with World but in another order: studio comes first here and work near the end,
// whereas World has work before bots and studio. Rows can't be moved from one table to the other
// without checking the order.
TEST(StoredKeys, CampusSpace)
{
    expectExactKeys<CampusSpace>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"name", R"("texto 2")"},
        {"purpose", R"("texto 3")"},
        {"symbol", R"("texto 4")"},
        {"studio", R"({"width":1005,"depth":1006,"floor":"texto 7","wall":"texto 8","pattern":"texto 9","objects":[],"architect":{"skin":"texto 10","hair":"texto 11","outfit":"texto 12","hairstyle":"texto 13","glasses":true},"zones":[],"partitions":[]})"},
        {"workstations", R"({})"},
        {"conversation", R"([])"},
        {"bots", R"([])"},
        {"departments", R"([])"},
        {"decisions", R"([])"},
        {"work", R"({"removedAgents":[],"tables":[],"calendarLinks":[],"shopifyUpdated":700000014,"orders":[],"localReports":[],"templates":[],"attachments":[],"runs":[],"clients":[],"knowledge":[],"routines":[],"hiddenWidgets":[],"deferredQuestions":[],"finance":{"entries":[],"showOnDashboard":true,"companyID":1015,"companyName":"texto 16","importedAt":700000017},"calendarIDs":[],"mail":{"host":"texto 18","user":"texto 19","updated":700000020},"tasks":[],"projects":[],"notes":[],"events":[],"inbox":[],"briefingSpaces":[]})"},
        {"personal", R"(true)"},
        {"coreAppearances", R"({})"},
    });
}

// The same 23 keys, in the same order, are spelled inside the "work" value of World and of
// CampusSpace. A field added, renamed or moved here has to change in those two literals as well.
TEST(StoredKeys, WorkspaceData)
{
    expectExactKeys<WorkspaceData>({
        {"removedAgents", R"([])"},
        {"tables", R"([])"},
        {"calendarLinks", R"([])"},
        {"shopifyUpdated", R"(700000001)"},
        {"orders", R"([])"},
        {"localReports", R"([])"},
        {"templates", R"([])"},
        {"attachments", R"([])"},
        {"runs", R"([])"},
        {"clients", R"([])"},
        {"knowledge", R"([])"},
        {"routines", R"([])"},
        {"hiddenWidgets", R"([])"},
        {"deferredQuestions", R"([])"},
        {"finance", R"({"entries":[],"showOnDashboard":true,"companyID":1002,"companyName":"texto 3","importedAt":700000004})"},
        {"calendarIDs", R"([])"},
        {"mail", R"({"host":"texto 5","user":"texto 6","updated":700000007})"},
        {"tasks", R"([])"},
        {"projects", R"([])"},
        {"notes", R"([])"},
        {"events", R"([])"},
        {"inbox", R"([])"},
        {"briefingSpaces", R"([])"},
    });
}

// status and priority hold fixed words in place of numbered text, so the test pins the stored
// spelling of those values as well as their keys. They take no number: agentID is 6 and due, after
// them, is 700000007.
TEST(StoredKeys, WorkTask)
{
    expectExactKeys<WorkTask>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"title", R"("texto 2")"},
        {"detail", R"("texto 3")"},
        {"projectID", R"("10000004-0004-4004-8000-000000000004")"},
        {"owner", R"("texto 5")"},
        {"agentID", R"("10000006-0006-4006-8000-000000000006")"},
        {"receptionRequested", R"(true)"},
        {"status", R"("Por fazer")"},
        {"priority", R"("Normal")"},
        {"due", R"(700000007)"},
        {"archived", R"(true)"},
        {"inboxID", R"("10000008-0008-4008-8000-000000000008")"},
        {"parentID", R"("10000009-0009-4009-8000-000000000009")"},
        {"checks", R"([])"},
        {"dependencyIDs", R"([])"},
        {"blockedReason", R"("texto 10")"},
        {"comments", R"([])"},
    });
}

// Small enough to follow whole: the document is
// {"id":"10000001-0001-4001-8000-000000000001","title":"texto 2","done":true}, and the sorted
// names are done, id, title.
TEST(StoredKeys, WorkCheck)
{
    expectExactKeys<WorkCheck>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"title", R"("texto 2")"},
        {"done", R"(true)"},
    });
}

// The date is a bare integer, so it must be written back as 700000003, with no fraction and no
// exponent.
TEST(StoredKeys, WorkComment)
{
    expectExactKeys<WorkComment>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"text", R"("texto 2")"},
        {"date", R"(700000003)"},
    });
}

TEST(StoredKeys, WorkProject)
{
    expectExactKeys<WorkProject>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"spaceID", R"("10000002-0002-4002-8000-000000000002")"},
        {"title", R"("texto 3")"},
        {"detail", R"("texto 4")"},
        {"archived", R"(true)"},
        {"clientID", R"("10000005-0005-4005-8000-000000000005")"},
        {"routineKey", R"("texto 6")"},
    });
}

TEST(StoredKeys, WorkNote)
{
    expectExactKeys<WorkNote>({
        {"projectID", R"("10000001-0001-4001-8000-000000000001")"},
        {"id", R"("10000002-0002-4002-8000-000000000002")"},
        {"title", R"("texto 3")"},
        {"text", R"("texto 4")"},
        {"archived", R"(true)"},
    });
}

// The record's own id comes third, after projectID and clientID. Tidying it to the front would
// break the byte comparison unless the encoder's order changed too.
TEST(StoredKeys, WorkEvent)
{
    expectExactKeys<WorkEvent>({
        {"projectID", R"("10000001-0001-4001-8000-000000000001")"},
        {"clientID", R"("10000002-0002-4002-8000-000000000002")"},
        {"id", R"("10000003-0003-4003-8000-000000000003")"},
        {"title", R"("texto 4")"},
        {"date", R"(700000005)"},
        {"endDate", R"(700000006)"},
        {"recurrence", R"("texto 7")"},
        {"allDay", R"(true)"},
        {"taskID", R"("10000008-0008-4008-8000-000000000008")"},
        {"detail", R"("texto 9")"},
        {"archived", R"(true)"},
    });
}

TEST(StoredKeys, WorkInbox)
{
    expectExactKeys<WorkInbox>({
        {"externalID", R"("texto 1")"},
        {"id", R"("10000002-0002-4002-8000-000000000002")"},
        {"title", R"("texto 3")"},
        {"detail", R"("texto 4")"},
        {"source", R"("texto 5")"},
        {"created", R"(700000006)"},
        {"processed", R"(true)"},
    });
}

// The trailing == of image is part of the compared text, so an encoder that left out the padding
// would fail here.
TEST(StoredKeys, WorkClient)
{
    expectExactKeys<WorkClient>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"name", R"("texto 2")"},
        {"contact", R"("texto 3")"},
        {"email", R"("texto 4")"},
        {"brief", R"("texto 5")"},
        {"goals", R"("texto 6")"},
        {"voice", R"("texto 7")"},
        {"image", R"("ZmljaGVpcm8gOA==")"},
        {"symbol", R"("texto 9")"},
        {"color", R"("texto 10")"},
        {"frequency", R"(1011)"},
        {"archived", R"(true)"},
    });
}

TEST(StoredKeys, Knowledge)
{
    expectExactKeys<Knowledge>({
        {"tableID", R"("10000001-0001-4001-8000-000000000001")"},
        {"id", R"("10000002-0002-4002-8000-000000000002")"},
        {"title", R"("texto 3")"},
        {"text", R"("texto 4")"},
        {"clientID", R"("10000005-0005-4005-8000-000000000005")"},
        {"source", R"("texto 6")"},
        {"confirmed", R"(true)"},
        {"date", R"(700000007)"},
        {"archived", R"(true)"},
    });
}

TEST(StoredKeys, MonthlyRoutine)
{
    expectExactKeys<MonthlyRoutine>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"clientID", R"("10000002-0002-4002-8000-000000000002")"},
        {"agentID", R"("10000003-0003-4003-8000-000000000003")"},
        {"enabled", R"(true)"},
    });
}

TEST(StoredKeys, ProjectTemplate)
{
    expectExactKeys<ProjectTemplate>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"name", R"("texto 2")"},
        {"tasks", R"([])"},
        {"anchor", R"(700000003)"},
    });
}

// function takes the fixed word "none", as localFunction does in Bot, so that spelling is pinned
// in both records.
TEST(StoredKeys, LocalReport)
{
    expectExactKeys<LocalReport>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"agentID", R"("10000002-0002-4002-8000-000000000002")"},
        {"function", R"("none")"},
        {"date", R"(700000003)"},
        {"text", R"("texto 4")"},
    });
}

// The state reads as still running although finished, output and error are all filled in. The mix
// is there to cover every key, and it requires decoding to keep the fields as stored without
// reconciling them.
TEST(StoredKeys, AgentRun)
{
    expectExactKeys<AgentRun>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"taskID", R"("10000002-0002-4002-8000-000000000002")"},
        {"agentID", R"("10000003-0003-4003-8000-000000000003")"},
        {"clientID", R"("10000004-0004-4004-8000-000000000004")"},
        {"state", R"("A executar")"},
        {"started", R"(700000005)"},
        {"finished", R"(700000006)"},
        {"output", R"("texto 7")"},
        {"error", R"("texto 8")"},
        {"model", R"("texto 9")"},
        {"inputTokens", R"(1010)"},
        {"outputTokens", R"(1011)"},
    });
}

// noticeDays is simply the twelfth placeholder, 1012. Clamping it to a sensible range while
// decoding would change the written text and fail the test.
TEST(StoredKeys, Bot)
{
    expectExactKeys<Bot>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"name", R"("texto 2")"},
        {"role", R"("texto 3")"},
        {"department", R"("texto 4")"},
        {"color", R"("texto 5")"},
        {"routine", R"("texto 6")"},
        {"appearance", R"({"skin":"texto 7","hair":"texto 8","outfit":"texto 9","hairstyle":"texto 10","glasses":true})"},
        {"suspended", R"(true)"},
        {"permissions", R"("texto 11")"},
        {"localFunction", R"("none")"},
        {"noticeDays", R"(1012)"},
        {"allowLocalCreation", R"(true)"},
    });
}

TEST(StoredKeys, WorkAttachment)
{
    expectExactKeys<WorkAttachment>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"name", R"("texto 2")"},
        {"data", R"("ZmljaGVpcm8gMw==")"},
        {"projectID", R"("10000004-0004-4004-8000-000000000004")"},
        {"taskID", R"("10000005-0005-4005-8000-000000000005")"},
        {"date", R"(700000006)"},
        {"archived", R"(true)"},
    });
}

// projectID and clientID are the tenth and eleventh values, so their UUIDs contain the hex letters
// A and B. They must be written in upper case; QUuid's own toString gives lower case and would not
// match.
TEST(StoredKeys, FinanceEntry)
{
    expectExactKeys<FinanceEntry>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"title", R"("texto 2")"},
        {"cents", R"(1003)"},
        {"kind", R"("Entrada")"},
        {"state", R"("Pendente")"},
        {"date", R"(700000004)"},
        {"due", R"(700000005)"},
        {"paidDate", R"(700000006)"},
        {"category", R"("texto 7")"},
        {"entity", R"("texto 8")"},
        {"externalID", R"("texto 9")"},
        {"projectID", R"("1000000A-000A-400A-8000-00000000000A")"},
        {"clientID", R"("1000000B-000B-400B-8000-00000000000B")"},
        {"archived", R"(true)"},
    });
}

// These keys also appear inside the "finance" literal of WorkspaceData and, through "work", in
// World and CampusSpace, so a change of field reaches four tables.
TEST(StoredKeys, FinanceData)
{
    expectExactKeys<FinanceData>({
        {"entries", R"([])"},
        {"showOnDashboard", R"(true)"},
        {"companyID", R"(1001)"},
        {"companyName", R"("texto 2")"},
        {"importedAt", R"(700000003)"},
    });
}

// The check works in both directions: a further key written by the encoder but not listed here
// fails just as a lost one does. The same three keys are nested under "mail" in the workspace
// literals.
TEST(StoredKeys, MailSettings)
{
    expectExactKeys<MailSettings>({
        {"host", R"("texto 1")"},
        {"user", R"("texto 2")"},
        {"updated", R"(700000003)"},
    });
}

TEST(StoredKeys, OrderLine)
{
    expectExactKeys<OrderLine>({
        {"name", R"("texto 1")"},
        {"quantity", R"(1002)"},
    });
}

// total is text, not a number, and must come back untouched, unlike cents in FinanceEntry, which
// is an integer. The taskID is the thirteenth value, hence the upper-case 0D.
TEST(StoredKeys, LocalOrder)
{
    expectExactKeys<LocalOrder>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"title", R"("texto 2")"},
        {"reference", R"("texto 3")"},
        {"status", R"("texto 4")"},
        {"date", R"(700000005)"},
        {"externalID", R"("texto 6")"},
        {"shop", R"("texto 7")"},
        {"items", R"([])"},
        {"total", R"("texto 8")"},
        {"currency", R"("texto 9")"},
        {"financialStatus", R"("texto 10")"},
        {"fulfillment", R"("texto 11")"},
        {"updated", R"(700000012)"},
        {"taskID", R"("1000000D-000D-400D-8000-00000000000D")"},
    });
}

// kind is the fixed word "Texto" with a capital and no number, while operation is the numbered
// placeholder "texto 3". The two look alike but aren't interchangeable.
TEST(StoredKeys, WorkColumn)
{
    expectExactKeys<WorkColumn>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"title", R"("texto 2")"},
        {"kind", R"("Texto")"},
        {"operation", R"("texto 3")"},
        {"left", R"("10000004-0004-4004-8000-000000000004")"},
        {"right", R"("10000005-0005-4005-8000-000000000005")"},
    });
}

TEST(StoredKeys, WorkRow)
{
    expectExactKeys<WorkRow>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"values", R"({})"},
    });
}

TEST(StoredKeys, WorkTable)
{
    expectExactKeys<WorkTable>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"title", R"("texto 2")"},
        {"columns", R"([])"},
        {"rows", R"([])"},
        {"archived", R"(true)"},
    });
}

// x, y and rotation must survive as plain integers. A rotation of 1004 has to come back as 1004,
// so decoding can't wrap or limit it.
TEST(StoredKeys, RoomObject)
{
    expectExactKeys<RoomObject>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"kind", R"("Poltrona")"},
        {"x", R"(1002)"},
        {"y", R"(1003)"},
        {"rotation", R"(1004)"},
        {"finish", R"("texto 5")"},
    });
}

// Spelled again as "architect" in every Studio literal and as "appearance" in Bot, so a new key
// belongs in those as well.
TEST(StoredKeys, Appearance)
{
    expectExactKeys<Appearance>({
        {"skin", R"("texto 1")"},
        {"hair", R"("texto 2")"},
        {"outfit", R"("texto 3")"},
        {"hairstyle", R"("texto 4")"},
        {"glasses", R"(true)"},
    });
}

TEST(StoredKeys, RoomZone)
{
    expectExactKeys<RoomZone>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"name", R"("texto 2")"},
        {"function", R"("texto 3")"},
        {"x", R"(1004)"},
        {"y", R"(1005)"},
        {"width", R"(1006)"},
        {"depth", R"(1007)"},
    });
}

// axis holds arbitrary text, so decoding has to accept a value it doesn't know and hand it back
// unchanged.
TEST(StoredKeys, Partition)
{
    expectExactKeys<Partition>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"x", R"(1002)"},
        {"y", R"(1003)"},
        {"axis", R"("texto 4")"},
        {"door", R"(true)"},
    });
}

// World nests this object twice, as studio and layoutBackup, and CampusSpace once. Those literals
// must follow any change to the keys or their order.
TEST(StoredKeys, Studio)
{
    expectExactKeys<Studio>({
        {"width", R"(1001)"},
        {"depth", R"(1002)"},
        {"floor", R"("texto 3")"},
        {"wall", R"("texto 4")"},
        {"pattern", R"("texto 5")"},
        {"objects", R"([])"},
        {"architect", R"({"skin":"texto 6","hair":"texto 7","outfit":"texto 8","hairstyle":"texto 9","glasses":true})"},
        {"zones", R"([])"},
        {"partitions", R"([])"},
    });
}

TEST(StoredKeys, ChatLine)
{
    expectExactKeys<ChatLine>({
        {"id", R"("10000001-0001-4001-8000-000000000001")"},
        {"role", R"("texto 2")"},
        {"text", R"("texto 3")"},
    });
}

// The id is plain text here, where the other tables with an id key use a UUID. Reading it as a
// UUID would reject or lose "texto 1".
TEST(StoredKeys, CalendarLink)
{
    expectExactKeys<CalendarLink>({
        {"id", R"("texto 1")"},
        {"projectID", R"("10000002-0002-4002-8000-000000000002")"},
        {"clientID", R"("10000003-0003-4003-8000-000000000003")"},
        {"taskID", R"("10000004-0004-4004-8000-000000000004")"},
    });
}

// A reminder waiting in the notification centre's file (notifications.json
// in the data folder), which outlives the run that scheduled it.
TEST(StoredKeys, NotificationRequest)
{
    // The names inside userInfo are data, not fields: the expected key list holds only the five
    // outer names, and the byte comparison covers the inner pairs. Having two entries means their
    // order must survive too, "texto 5" before "texto 7".
    expectExactKeys<NotificationRequest>({
        {"identifier", R"("texto 1")"},
        {"title", R"("texto 2")"},
        {"body", R"("texto 3")"},
        {"fireAt", R"(700000004)"},
        {"userInfo", R"({"texto 5":"texto 6","texto 7":"texto 8"})"},
    });
}
