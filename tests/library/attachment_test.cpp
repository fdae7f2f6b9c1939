/*
 * Checks how a WorkAttachment passes through the JSON codec: a stored record is decoded, its
 * fields are compared, and the encoded text is checked and read back. Bad input is made from the
 * one valid record by dropping or replacing a key, so a failure can be blamed on that key alone.
 */
#include "json_cases.h"

#include "library/attachment.h"

using namespace testing_json;

namespace {
const QByteArray kStored = R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","name":"nota.txt","data":"T2zDoQ==",)"
                           R"("date":760000000.25,"archived":false})";
}

TEST(WorkAttachment, ReadsWithoutLinksAndWritesThemBackOut)
{
    const WorkAttachment a = json::decode<WorkAttachment>(kStored);
    EXPECT_EQ(a.data.data(), QByteArray("Olá"));
    EXPECT_FALSE(a.projectID || a.taskID);
    // The text is compared whole, which fixes the key order, the upper-case id although the input
    // had it in lower case, and the absence of link keys that hold no value.
    EXPECT_EQ(json::encode(a), QByteArray(R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"nota.txt","data":"T2zDoQ==",)"
                                          R"("date":760000000.25,"archived":false})"));

    // A task link no screen sets is carried through archive and save.
    WorkAttachment linked = json::decode<WorkAttachment>(withKey(kStored, "taskID", "\"16FD2706-8BAF-433B-82EB-8C7FADA847DA\""));
    linked.archived = true;
    const WorkAttachment again = json::decode<WorkAttachment>(json::encode(linked));
    EXPECT_EQ(again.taskID, linked.taskID);
    EXPECT_TRUE(again.archived);
}

TEST(WorkAttachment, NewAttachmentAndEmptyBytes)
{
    const WorkAttachment a(QStringLiteral("vazio.bin"), Bytes(QByteArray()), newId(), std::nullopt, Instant{3});
    EXPECT_FALSE(a.id.isNull());
    EXPECT_FALSE(a.archived);
    const QByteArray j = json::encode(a);
    EXPECT_TRUE(j.contains("\"data\":\"\""));
    // The project link has a value and so appears as a key; the task link is std::nullopt and is
    // left out.
    EXPECT_EQ(keysOf(j), (QStringList{"archived", "data", "date", "id", "name", "projectID"}));
    const WorkAttachment back = json::decode<WorkAttachment>(j);
    EXPECT_TRUE(back.data.isEmpty());
    EXPECT_EQ(back.projectID, a.projectID);
}

TEST(WorkAttachment, BadAttachmentFailsTheListAtItsPath)
{
    // Paths count from zero, so [1] names the second record in the list. An empty projectID string
    // is an error, unlike a missing key, which reads as no link.
    expectFailures<QList<WorkAttachment>>({
        {withoutKey(kStored, "archived"), "[1].archived"},
        {withoutKey(kStored, "date"), "[1].date"},
        {withoutKey(kStored, "data"), "[1].data"},
        {withKey(kStored, "data", "\"T2zDoQ\""), "[1].data"},     // padding missing
        {withKey(kStored, "data", "\"T2zD\\noQ==\""), "[1].data"}, // line break
        {withKey(kStored, "data", "\"T2z_oQ==\""), "[1].data"},    // URL alphabet
        {withKey(kStored, "projectID", "\"\""), "[1].projectID"},
    }, secondAfter(kStored));
}
