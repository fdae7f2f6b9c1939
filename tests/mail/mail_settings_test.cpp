/*
 * Checks that MailSettings needs host and user in its JSON, leaves an absent updated out again
 * when written, and names the offending key when decoding fails.
 */
#include "json_cases.h"

#include "mail/mail_settings.h"

using namespace testing_json;

TEST(MailSettings, UpdatedIsOptionalHostAndUserAreNot)
{
    // The unknown key extra is read past and not written back.
    const MailSettings s = json::decode<MailSettings>(R"({"host":"imap.exemplo.pt","user":"Ana@exemplo.pt","extra":1})");
    EXPECT_EQ(s.host, QStringLiteral("imap.exemplo.pt"));
    EXPECT_EQ(s.user, QStringLiteral("Ana@exemplo.pt"));
    EXPECT_FALSE(s.updated);
    EXPECT_EQ(json::encode(s), QByteArray(R"({"host":"imap.exemplo.pt","user":"Ana@exemplo.pt"})"));

    // The fraction .125 is an eighth, exact in binary, so the round trip can be compared for
    // equality.
    const MailSettings t(QStringLiteral("h"), QStringLiteral("u"), Instant{762000000.125});
    EXPECT_EQ(json::encode(t), QByteArray(R"({"host":"h","user":"u","updated":762000000.125})"));
    EXPECT_EQ(json::decode<MailSettings>(json::encode(t)).updated, t.updated);

    EXPECT_EQ(failurePath<MailSettings>(R"({"user":"u"})"), QStringLiteral("host"));
    EXPECT_EQ(failurePath<MailSettings>(R"({"host":"h"})"), QStringLiteral("user"));
    EXPECT_EQ(failurePath<MailSettings>(R"({"host":"h","user":"u","updated":"ontem"})"), QStringLiteral("updated"));
}
