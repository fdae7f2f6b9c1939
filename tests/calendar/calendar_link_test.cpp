/*
 * Pins the JSON form of a calendar link: which keys are written, what reads back, and the path
 * reported when input is refused.
 */
#include "json_cases.h"

#include "calendar/calendar_link.h"

using namespace testing_json;

TEST(CalendarLink, WritesOnlyTheIdsItHas)
{
    CalendarLink link(QStringLiteral("CAL-1:EVENT-9"));
    EXPECT_EQ(json::encode(link), QByteArray(R"({"id":"CAL-1:EVENT-9"})"));

    link.taskID = newId();
    link.projectID = newId();
    const QByteArray j = json::encode(link);
    EXPECT_EQ(keysOf(j), (QStringList{"id", "projectID", "taskID"}));
    const CalendarLink back = json::decode<CalendarLink>(j);
    EXPECT_EQ(back.id, link.id);
    EXPECT_EQ(back.projectID, link.projectID);
    EXPECT_FALSE(back.clientID);
    EXPECT_EQ(back.taskID, link.taskID);

    // An empty id is a valid link id; null ids read as absent.
    const CalendarLink blank = json::decode<CalendarLink>(R"({"id":"","clientID":null})");
    EXPECT_TRUE(blank.id.isEmpty());
    EXPECT_FALSE(blank.clientID);
}

TEST(CalendarLink, RefusesAMissingIdOrAMalformedUuid)
{
    EXPECT_EQ(failurePath<CalendarLink>(R"({"projectID":"0F8FAD5B-D9CB-469F-A165-70867728950E"})"), QStringLiteral("id"));
    // The first element is accepted and the second refused, so the path gives the zero-based index
    // and then the key. "0F8FAD5B" is just the first group of a UUID.
    EXPECT_EQ(failurePath<QList<CalendarLink>>(R"([{"id":"a"},{"id":"b","clientID":"0F8FAD5B"}])"), QStringLiteral("[1].clientID"));
}
