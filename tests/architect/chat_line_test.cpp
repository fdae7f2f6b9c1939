#include "json_cases.h"

#include "architect/chat_line.h"

using namespace testing_json;

TEST(ChatLine, RoundTripsAnyRoleAndNeedsAllThreeKeys)
{
    const ChatLine line(QStringLiteral("sistema"), QStringLiteral("Olá\n«mundo»"));
    EXPECT_FALSE(line.id.isNull());
    const QByteArray j = json::encode(line);
    EXPECT_EQ(keysOf(j), (QStringList{"id", "role", "text"}));
    const ChatLine back = json::decode<ChatLine>(j);
    EXPECT_EQ(back.id, line.id);
    EXPECT_EQ(back.role, QStringLiteral("sistema"));
    EXPECT_EQ(back.text, line.text);
    EXPECT_EQ(json::encode(back), j);

    EXPECT_EQ(failurePath<QList<ChatLine>>("[" + j + "," + withoutKey(j, "id") + "]"), QStringLiteral("[1].id"));
    EXPECT_EQ(failurePath<ChatLine>(withKey(j, "role", "null")), QStringLiteral("role"));
    EXPECT_EQ(failurePath<ChatLine>(withKey(j, "text", "3")), QStringLiteral("text"));
}
