/*
 * Checks the names of local functions and the JSON form of LocalReport, whose reader must accept
 * its own output and throw on a missing id or an unknown function name.
 */
#include "testing.h"

#include "agents/local_function.h"
#include "core/json_impl.h"

TEST(LocalFunction, RawValuesAreExactCaseNames)
{
    EXPECT_EQ(LocalFunctions::from(QStringLiteral("monthlyPlanning")), LocalFunction::monthlyPlanning);
    EXPECT_FALSE(LocalFunctions::from(QStringLiteral("Briefing")).has_value());
    EXPECT_EQ(LocalFunctions::all().size(), 5);
    EXPECT_EQ(LocalFunctions::title(LocalFunction::financial), QStringLiteral("Assistente financeiro"));
}

TEST(LocalFunction, ReportRoundTripsAndNeedsEveryKey)
{
    // The quarter second and the line break both have to survive encoding.
    const LocalReport r(newId(), LocalFunction::deadlines, Instant{812345678.25}, QStringLiteral("Linha 1\nLinha 2"));
    const QByteArray j = json::encode(r);
    const LocalReport back = json::decode<LocalReport>(j);
    EXPECT_EQ(back.id, r.id);
    EXPECT_EQ(back.agentID, r.agentID);
    EXPECT_EQ(back.function, r.function);
    EXPECT_EQ(back.date, r.date);
    EXPECT_EQ(back.text, r.text);
    EXPECT_EQ(json::encode(back), j);

    // Renaming the key keeps the JSON valid but leaves id absent.
    QByteArray noId = j;
    noId.replace("\"id\":", "\"xid\":");
    EXPECT_THROW(json::decode<LocalReport>(noId), json::DecodeError);
    QByteArray badFn = j;
    // Case matters here as it does in LocalFunctions::from.
    badFn.replace("\"deadlines\"", "\"Deadlines\"");
    EXPECT_THROW(json::decode<LocalReport>(badFn), json::DecodeError);
}
