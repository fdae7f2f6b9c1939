/*
 * Checks the JSON form of the Bot record in both directions, through encode and decode. The cases
 * start from a Bot built in code or from the small valid document kBot, in which one key is
 * replaced or removed. Together they hold that absent optional fields stay absent, that malformed
 * fields are refused, and that a full record comes back unchanged.
 */
#include "json_cases.h"

#include "agents/bot.h"

using testing_json::keysOf;
using testing_json::withKey;
using testing_json::withoutKey;

namespace {
const QByteArray kBot = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","name":"Assistente executivo",)"
                        R"("role":"Prioridades","department":"Direção","color":"Azul","routine":"Rever o dia"})";
}

TEST(BotRecord, RequiredFieldsOnlyStayAbsentNotDefaulted)
{
    const Bot made(QStringLiteral("Ana"), QStringLiteral("Apoio"), QStringLiteral("Direção"), QStringLiteral("Azul"),
                   QStringLiteral("Rever"));
    EXPECT_FALSE(made.id.isNull());
    EXPECT_EQ(keysOf(json::encode(made)), (QStringList{"color", "department", "id", "name", "role", "routine"}));

    const Bot b = json::decode<Bot>(json::encode(made));
    // None of the six optionals was set, so none may gain a value on the way through JSON. The
    // accessors supply the fallback instead: not suspended, and function none.
    EXPECT_FALSE(b.appearance || b.suspended || b.permissions || b.localFunction || b.noticeDays || b.allowLocalCreation);
    EXPECT_FALSE(b.isSuspended());
    EXPECT_EQ(b.function(), LocalFunction::none);

    // An explicit null reads as an absent field, and encoding then drops the key rather than
    // writing null back.
    const Bot nullSuspended = json::decode<Bot>(withKey(kBot, "suspended", "null"));
    EXPECT_FALSE(nullSuspended.suspended.has_value());
    EXPECT_FALSE(json::encode(nullSuspended).contains("suspended"));
}

TEST(BotRecord, StrictReading)
{
    // Each row holds a label, the altered document and the path of the offending field; a nested
    // field carries its parent, as in appearance.glasses.
    testing_json::expectRefused<Bot>({
        {"without routine", withoutKey(kBot, "routine"), "routine"},
        {"without colour", withoutKey(kBot, "color"), "color"},
        {"function in capitals", withKey(kBot, "localFunction", "\"Briefing\""), "localFunction"},
        {"unknown function", withKey(kBot, "localFunction", "\"resumo\""), "localFunction"},
        {"notice days as text", withKey(kBot, "noticeDays", "\"3\""), "noticeDays"},
        {"look without glasses", withKey(kBot, "appearance", R"({"skin":"Mel","hair":"Escuro","outfit":"Lima","hairstyle":"Curto"})"),
         "appearance.glasses"},
    });
}

TEST(BotRecord, FullAgentRoundTrips)
{
    Bot b(QStringLiteral("Rita"), QStringLiteral("Finanças"), QStringLiteral("Gestão"), QStringLiteral("Lima"),
          QStringLiteral("Ver pagamentos"));
    b.appearance = Appearance(QStringLiteral("Escuro pele"));
    b.suspended = false;
    b.permissions = QStringLiteral("Preparar propostas locais. Sem envio ou publicação automática.");
    b.localFunction = LocalFunction::monthlyPlanning;
    // Zero and false are real values here: they must come back as 0 and false, not turn into
    // absent fields.
    b.noticeDays = 0;
    b.allowLocalCreation = false;
    const QByteArray j = json::encode(b);
    EXPECT_TRUE(j.contains("\"localFunction\":\"monthlyPlanning\""));
    const Bot back = json::decode<Bot>(j);
    EXPECT_EQ(back.appearance, b.appearance);
    EXPECT_EQ(back.function(), LocalFunction::monthlyPlanning);
    EXPECT_EQ(back.noticeDays, 0);
    EXPECT_EQ(back.allowLocalCreation, false);
    EXPECT_EQ(json::encode(back), j);
    EXPECT_EQ(json::decode<Bot>(withKey(kBot, "localFunction", "\"none\"")).function(), LocalFunction::none);
}
