/*
 * These tests cover the small helpers for ids, moments in time, calendar days and text. An Instant
 * is a count of seconds that does not depend on any zone, while the Days functions turn it into
 * dates and times of the local zone, so their tests rely on TZ being Europe/Lisbon and on its two
 * clock changes in 2026. The text tests compare strings that look the same but are encoded
 * differently.
 */
#include "testing.h"
#include <ctime>

#include "core/identity.h"
#include "core/instant.h"
#include "core/text.h"

TEST(Identity, WritesUpperCaseAndReadsOnlyTheCanonicalShape)
{
    // QUuid itself accepts braces and lower case; parseUuid accepts lower case too but refuses the
    // braces, as the cases below show.
    const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
    EXPECT_EQ(uuidText(id), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    EXPECT_EQ(uuidText(newId()).size(), 36);

    struct Case { const char *text; bool ok; } cases[] = {
        {"0F8FAD5B-D9CB-469F-A165-70867728950E", true},
        {"0f8fad5b-d9cb-469f-a165-70867728950e", true},
        {"00000000-0000-0000-0000-000000000000", true},
        {"{0F8FAD5B-D9CB-469F-A165-70867728950E}", false},
        {"0F8FAD5BD9CB469FA16570867728950E", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950", false},
        {"0F8FAD5B-D9CB-469F-A165-70867728950EE", false},
        {"0F8FAD5B_D9CB-469F-A165-70867728950E", false},
        {"0G8FAD5B-D9CB-469F-A165-70867728950E", false},
        {" 0F8FAD5B-D9CB-469F-A165-70867728950E", false},
        {"", false},
    };
    for (const auto &c : cases) {
        const auto parsed = parseUuid(QString::fromLatin1(c.text));
        EXPECT_EQ(parsed.has_value(), c.ok) << c.text;
        // The all-zero id is also well formed but is a different id, so the value is compared only
        // for text that starts with "0F".
        if (c.ok && QByteArray(c.text).startsWith("0F")) {
            EXPECT_EQ(*parsed, id);
        }
    }
}

TEST(Instant, CountsSecondsFromTheStartOf2001InUtc)
{
    const QDateTime ref(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    EXPECT_EQ(Instant::fromDateTime(ref).seconds, 0.0);
    EXPECT_EQ(Instant::fromDateTime(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1), Qt::UTC)).seconds, 86401.0);
    // From 1970 to 2001 there are 31 years with 8 leap days, 11323 days in all, and 11323 * 86400
    // = 978307200; moments before 2001 are negative.
    EXPECT_EQ(Instant::fromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)).seconds, -978307200.0);
    EXPECT_EQ(Instant{86400.5}.toUtc(), QDateTime(QDate(2001, 1, 2), QTime(0, 0, 0, 500), Qt::UTC));
}

TEST(Days, CalendarArithmeticFollowsTheLocalZoneAcrossDst)
{
    // The expected values hold only in this zone, so the test stops here if the process runs in
    // another.
    ASSERT_EQ(qgetenv("TZ"), QByteArray("Europe/Lisbon"));
    // 2026-03-29 has 23 hours in Lisbon, 2026-10-25 has 25.
    struct Case { Instant from; int days; Instant expected; } cases[] = {
        {Days::local(2026, 3, 28, 9, 30), 1, Days::local(2026, 3, 29, 9, 30)},
        {Days::local(2026, 3, 28, 9, 30), 2, Days::local(2026, 3, 30, 9, 30)},
        {Days::local(2026, 10, 24, 0, 0), 1, Days::local(2026, 10, 25, 0, 0)},
        {Days::local(2026, 10, 26, 12, 0), -2, Days::local(2026, 10, 24, 12, 0)},
        {Days::local(2026, 1, 31, 8, 0), 29, Days::local(2026, 3, 1, 8, 0)},
        // a stored fraction comes back unchanged, however close to the next second
        {Days::local(2026, 3, 28, 12, 0).addSeconds(0.25), 1, Days::local(2026, 3, 29, 12, 0).addSeconds(0.25)},
        {Days::local(2026, 5, 4, 10, 0, 7).addSeconds(0.9996), 2, Days::local(2026, 5, 6, 10, 0, 7).addSeconds(0.9996)},
        {Days::local(2026, 5, 4, 23, 59, 59).addSeconds(0.9996), 1, Days::local(2026, 5, 5, 23, 59, 59).addSeconds(0.9996)},
    };
    // Adding days keeps the time on the clock, not the elapsed hours. From 28 March 09:30 one day
    // leads to 09:30, only 23 hours later, where adding 86400 seconds would give 10:30. February
    // 2026 has 28 days, so 31 January plus 29 is 1 March.
    for (const auto &c : cases)
        EXPECT_EQ(Days::addDays(c.from, c.days), c.expected);

    EXPECT_EQ(Days::local(2026, 3, 30).seconds - Days::local(2026, 3, 29).seconds, 23 * 3600.0);
    EXPECT_EQ(Days::local(2026, 10, 26).seconds - Days::local(2026, 10, 25).seconds, 25 * 3600.0);
    EXPECT_EQ(Days::startOfDay(Days::local(2026, 3, 29, 23, 59)), Days::local(2026, 3, 29));
    EXPECT_TRUE(Days::sameDay(Days::local(2026, 10, 25, 0, 0), Days::local(2026, 10, 25, 23, 59)));
    // Only 25 hours pass between these two (1 + 23 + 1), yet the dates are two apart, so dividing
    // the elapsed time by 24 hours would give the wrong answer.
    EXPECT_EQ(Days::between(Days::local(2026, 3, 28, 23), Days::local(2026, 3, 30, 1)), 2);

    FixedClock clock(Days::local(2026, 12, 13, 10));
    clock.advance(3600);
    EXPECT_EQ(clock.now(), Days::local(2026, 12, 13, 11));
}

// Days are remembered as the spans of time they cover; every answer is the
// zone's own, at every hour around a change of the clocks, at the edges of
// each day, and after the zone itself changes.
TEST(Days, RememberedDaysAgreeWithTheZoneAndFollowAChangeOfZone)
{
    // Asks Qt for the date and the start of the day and compares both with what Days answers, so a
    // wrongly remembered span shows up at the moment given.
    const auto check = [](Instant at) {
        const QDate day = at.toDateTime().date();
        EXPECT_EQ(Days::localDate(at), day) << at.seconds;
        EXPECT_EQ(Days::startOfDay(day), Instant::fromDateTime(day.startOfDay())) << at.seconds;
    };
    // Each run starts two days before a clock change and goes on for 120 elapsed hours, so it
    // crosses the short or long day as well as ordinary ones.
    for (const Instant from : {Days::local(2026, 3, 27), Days::local(2026, 10, 23)})
        for (int hour = 0; hour < 5 * 24; ++hour) {
            const Instant at{from.seconds + hour * 3600.0};
            check(at);
            // A millisecond before midnight must still belong to the day before.
            check(Instant{Days::startOfDay(at).seconds - 0.001});
            check(Days::startOfDay(at));
        }
    const Instant lateEvening = Days::local(2026, 6, 1, 23, 30);
    EXPECT_EQ(Days::localDate(lateEvening), QDate(2026, 6, 1));
    // 23:30 in Lisbon's summer time is 22:30 UTC, which is 07:30 on 2 June in Tokyo, so the same
    // instant must now give the next date.
    qputenv("TZ", "Asia/Tokyo");
    // The C library takes up the new TZ value here; setting the variable alone need not change its
    // zone.
    tzset();
    EXPECT_EQ(Days::localDate(lateEvening), QDate(2026, 6, 2));
    check(lateEvening);
    // The zone belongs to the whole process, so it has to be put back for the tests that expect
    // Lisbon.
    qputenv("TZ", "Europe/Lisbon");
    tzset();
    EXPECT_EQ(Days::localDate(lateEvening), QDate(2026, 6, 1));
}

TEST(Text, ComparesByCanonicalEquivalenceOnly)
{
    const QString composed = QStringLiteral("Para aprovação");
    // The cedilla and the tilde are separate combining characters here, which makes this string
    // two code units longer than the composed one.
    const QString decomposed = QStringLiteral("Para aprovac\u0327a\u0303o");
    ASSERT_NE(composed, decomposed);
    EXPECT_TRUE(Text::same(composed, decomposed));
    EXPECT_FALSE(Text::same(composed, QStringLiteral("para aprovação")));
    EXPECT_FALSE(Text::same(composed, QStringLiteral("Para aprovação ")));
    EXPECT_FALSE(Text::same(QStringLiteral("Secretaria"), QStringLiteral("Secretária")));
    EXPECT_TRUE(Text::containsFolded(QStringLiteral("Reunião com CLIENTE"), QStringLiteral("reunia\u0303o")));
    // Counts what a reader sees as characters: 4 + 1 + 9 = 14, although the decomposed string
    // holds 16 code units.
    EXPECT_EQ(Text::graphemes(decomposed), 14);
}

TEST(Text, DefaultLocaleIsEuropeanPortuguese)
{
    EXPECT_EQ(QLocale().name(), QStringLiteral("pt_PT"));
    EXPECT_EQ(Text::locale().toString(QDate(2026, 12, 13), QStringLiteral("MMMM yyyy")), QStringLiteral("dezembro 2026"));
}
