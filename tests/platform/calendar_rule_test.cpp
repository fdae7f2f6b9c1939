// Repetition rules walked as RFC 5545 says, for every frequency: libical's
// own table of rules and the starts each gives (its 4.x test file), the
// shapes libical 3 walked wrongly, rules read from their text as written,
// and a walk that begins near a far window giving what the walk from the
// first start gives there.
#include "platform/calendar_rule.h"

#include "testing.h"
#include "tests_dir.h"

#include <QFile>

namespace {
// A DTSTART value: a date, a floating time, or a time in UTC ("Z").
CalendarTime startAt(const QByteArray &value)
{
    CalendarTime t;
    t.utc = value.endsWith('Z');
    const QByteArray bare = t.utc ? value.chopped(1) : value;
    t.isDate = bare.size() == 8;
    t.date = QDate::fromString(QString::fromLatin1(bare.left(8)), QStringLiteral("yyyyMMdd"));
    t.time = t.isDate ? QTime(0, 0) : QTime::fromString(QString::fromLatin1(bare.mid(9, 6)), QStringLiteral("HHmmss"));
    return t;
}

QString text(const CalendarTime &t)
{
    return t.isDate ? t.date.toString(QStringLiteral("yyyyMMdd"))
                    : t.date.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('T') + t.time.toString(QStringLiteral("HHmmss"));
}

// The first `limit` starts a rule gives (one more when it gives more), from
// the period that holds `near` when given.
QStringList starts(const QByteArray &rule, const QByteArray &first, int limit,
                   const std::optional<QByteArray> &near = std::nullopt)
{
    const std::shared_ptr<const CalendarRule::Rule> parsed = CalendarRule::Rule::fromText(rule);
    if (!parsed)
        return {QStringLiteral("out of form")};
    const CalendarTime start = startAt(first);
    std::optional<CalendarTime> from;
    if (near)
        from = startAt(*near);
    QStringList out;
    if (std::unique_ptr<RecurrenceWalk> walk = parsed->walk(start, from)) {
        while (out.size() <= limit) {
            const std::optional<CalendarTime> next = walk->next();
            if (!next)
                break;
            out << text(*next);
        }
    }
    return out;
}

struct LibicalCase {
    QByteArray rule, start;
    QStringList instances;
    bool startsLater = false; // START-AT: a walk begun part-way, libical's own
};

QList<LibicalCase> libicalCases()
{
    QFile file(testsDir() + QStringLiteral("/platform/rules/libical-recurrence-cases.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<LibicalCase> out;
    LibicalCase c;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        const qsizetype colon = line.indexOf(':');
        if (line.startsWith('#') || colon < 0)
            continue;
        const QByteArray key = line.left(colon), value = line.mid(colon + 1);
        if (key == "RRULE")
            c = LibicalCase{value, {}, {}};
        else if (key == "DTSTART")
            c.start = value;
        else if (key == "START-AT")
            c.startsLater = true;
        else if (key == "INSTANCES") {
            for (const QByteArray &i : value.split(','))
                if (!i.isEmpty())
                    c.instances << QString::fromLatin1(i.endsWith('Z') ? i.chopped(1) : i);
            out.append(c);
        }
    }
    return out;
}
} // namespace

// Every rule of libical's table gives the starts listed for it, those RFC
// 5545 leaves open included (read as libical reads them, as the desktop's
// calendars do), but the walks libical begins part-way and the calendar
// scales libical alone knows. A rule libical does not walk gives no start:
// the series shows its first start alone, as in the calendar that wrote it.
TEST(RecurrenceRules, LibicalsTableOfRulesGivesItsStarts)
{
    const QList<LibicalCase> cases = libicalCases();
    ASSERT_GT(cases.size(), 140);
    int compared = 0, unwalked = 0;
    for (const LibicalCase &c : cases) {
        if (c.startsLater || c.rule.contains("RSCALE"))
            continue;
        SCOPED_TRACE(c.rule.toStdString() + " from " + c.start.toStdString());
        const bool walked = !c.instances.value(0).contains(QStringLiteral("UNIMPLEMENTED"));
        EXPECT_EQ(starts(c.rule, c.start, int(c.instances.size())), walked ? c.instances : QStringList());
        ++compared;
        unwalked += !walked;
    }
    EXPECT_GT(compared, 125);
    EXPECT_EQ(unwalked, 1);
}

// The shapes libical 3 walked otherwise than both libical 4 and
// python-dateutil do, each from a Wednesday, 23 October 2024.
TEST(RecurrenceRules, ShapesLibical3WalkedWronglyGiveTheirStarts)
{
    struct Case {
        const char *what;
        QByteArray rule, first;
        QStringList expected; // the first starts, or all of them and nothing after
        std::optional<QByteArray> near = std::nullopt; // a later day the walk begins near
    } cases[] = {
        {"the last working day of each week", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=-1", "20241023",
         {"20241025", "20241101", "20241108", "20241115"}},
        // The whole week counts: its first working day is the Monday before
        // the first start, its third the Wednesday itself.
        {"the first and third working days of each week", "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,3", "20241023",
         {"20241023", "20241028", "20241030", "20241104"}},
        {"the 20th and the last but one of each month, walked by the day", "FREQ=DAILY;BYMONTHDAY=20,-2", "20241023",
         {"20241030", "20241120", "20241129", "20241220", "20241230"}},
        {"the last day of each month, walked by the day", "FREQ=DAILY;BYMONTHDAY=-1", "20241023T100000",
         {"20241031T100000", "20241130T100000", "20241231T100000", "20250131T100000", "20250228T100000"}},
        {"a weekday named twice counts once", "FREQ=WEEKLY;COUNT=3;BYDAY=SU,TH,TH", "20241023",
         {"20241024", "20241027", "20241031"}},
        {"positions among the times of a month", "FREQ=MONTHLY;BYMONTHDAY=13,17;BYHOUR=6,18;BYSETPOS=3,-3",
         "20241023T100000", {"20241113T180000", "20241117T060000", "20241213T180000", "20241217T060000"}},
        {"positions among the times of a day", "FREQ=DAILY;BYHOUR=9,13,17;BYMINUTE=0,30;BYSETPOS=2,-1", "20241023T090000",
         {"20241023T093000", "20241023T173000", "20241024T093000", "20241024T173000"}},
        {"positions among the times of a week", "FREQ=WEEKLY;BYDAY=TU,TH;BYHOUR=8,20;BYSETPOS=-2", "20241023T080000",
         {"20241024T080000", "20241031T080000"}},
        {"positions among the times of a year", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1MO;BYHOUR=9,17;BYSETPOS=1;COUNT=2",
         "20241023T090000", {"20250331T090000", "20260330T090000"}},
        {"the Monday of the first week", "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO", "20241023",
         {"20241230", "20251229", "20270104", "20280103"}},
        {"the Monday of the first week, from a later day", "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO", "20241023",
         {"20251229", "20270104"}, QByteArray("20251201")},
        {"the Sunday and Wednesday of the first two weeks from Sunday, from a later day",
         "FREQ=YEARLY;BYWEEKNO=1,2;BYDAY=SU,WE;WKST=SU", "20241023T120000",
         {"20260104T120000", "20260107T120000", "20260111T120000", "20260114T120000", "20270103T120000"},
         QByteArray("20251201")},
        {"the Monday of week 20", "FREQ=YEARLY;BYWEEKNO=20;BYDAY=MO", "20241023", {"20250512", "20260511", "20270517"}},
        {"the Friday of the last week", "FREQ=YEARLY;BYWEEKNO=-1;BYDAY=FR", "20241023", {"20241227", "20251226", "20270101"}},
        {"year days within months", "FREQ=YEARLY;BYMONTH=4,7;BYYEARDAY=1,100,200,365", "20241023",
         {"20250410", "20250719", "20260410", "20260719"}},
        // 40 000 and 65 540 do not fit in 16 bits: neither is dropped nor
        // wrapped round to another interval.
        {"an interval of 40 000 days", "FREQ=DAILY;INTERVAL=40000", "20241023T100000",
         {"20241023T100000", "21340430T100000", "22431105T100000"}},
        {"an interval of 65 540 hours", "FREQ=HOURLY;INTERVAL=65540;COUNT=3", "20241023T100000",
         {"20241023T100000", "20320415T060000", "20391007T020000"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // From a later day: the starts from that day on.
        QStringList got = starts(c.rule, c.first, int(c.expected.size()) + 20, c.near);
        if (c.near)
            got.removeIf([&](const QString &s) { return s < QString::fromLatin1(*c.near); });
        if (!c.rule.contains("COUNT"))
            got = got.mid(0, c.expected.size());
        EXPECT_EQ(got, c.expected);
    }
}

// A rule is read from its text as written; one out of form is no rule, as
// libical drops it.
TEST(RecurrenceRules, ARuleIsReadFromItsTextOrNotAtAll)
{
    struct Case {
        QByteArray text;
        bool read;
    } cases[] = {
        {"FREQ=WEEKLY;INTERVAL=1;COUNT=2;BYDAY=MO;", true}, // a trailing semicolon
        {"freq=weekly;byday=mo,-1fr;wkst=su", true},
        {"FREQ=DAILY;COUNT=3;UNTIL=20250101T000000Z", true},
        {"FREQ=MONTHLY;RSCALE=GREGORIAN;SKIP=OMIT", true},
        {"FREQ=DAILY;INTERVAL=99999999999999999999999", true},
        {"INTERVAL=2", false},
        {"FREQ=FORTNIGHTLY", false},
        {"FREQ=DAILY;FREQ=WEEKLY", false},
        {"FREQ=DAILY;INTERVAL=0", false},
        {"FREQ=DAILY;COUNT=-1", false},
        {"FREQ=MONTHLY;BYMONTHDAY=0", false},
        {"FREQ=MONTHLY;BYMONTHDAY=32", false},
        {"FREQ=DAILY;BYHOUR=24", false},
        {"FREQ=WEEKLY;BYDAY=0MO", false},
        {"FREQ=WEEKLY;BYDAY=XX", false},
        {"FREQ=YEARLY;BYMONTH=5L", false}, // a leap month without a calendar scale
        {"FREQ=DAILY;UNTIL=20250230", false},
        {"FREQ=DAILY;X-NAME=1", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(bool(CalendarRule::Rule::fromText(c.text)), c.read) << c.text.constData();
    // A rule of a calendar scale is still walked, by libical: the last day
    // of a short month stands for the 31st.
    EXPECT_EQ(starts("RSCALE=GREGORIAN;FREQ=MONTHLY;SKIP=BACKWARD;COUNT=3", "20250131", 3),
              (QStringList{"20250131", "20250228", "20250331"}));
    // The text is kept as the file wrote it.
    EXPECT_EQ(CalendarRule::Rule::fromText("FREQ=DAILY;INTERVAL=40000")->text(), QByteArray("FREQ=DAILY;INTERVAL=40000"));
}

// Begun at the period that holds a far day, a walk gives there what the
// walk from the first start gives, counted rules and their ends included;
// a rule whose parts never meet ends.
TEST(RecurrenceRules, AWalkBegunNearAFarDayGivesWhatTheWholeWalkGivesThere)
{
    struct Case {
        QByteArray rule, first, near;
    } cases[] = {
        {"FREQ=DAILY", "19900101T083000", "20360301"},
        {"FREQ=DAILY;INTERVAL=3;COUNT=6000", "19900101T083000", "20030301"},
        {"FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,FR;WKST=SU", "19951231T120000", "20310214"},
        {"FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=1,-1;COUNT=900", "20000105", "20080310"},
        {"FREQ=MONTHLY;BYMONTHDAY=31;COUNT=100", "20000131T100000", "20060701"},
        {"FREQ=MONTHLY;INTERVAL=5;BYDAY=-1SU;BYHOUR=7,19", "19980301T070000", "20260101"},
        {"FREQ=YEARLY;BYMONTH=2;BYMONTHDAY=29;COUNT=9", "19960229", "20200101"},
        {"FREQ=YEARLY;BYWEEKNO=1;BYDAY=MO;UNTIL=20300101", "19970101", "20261220"},
        {"FREQ=DAILY;BYMONTHDAY=-1;BYHOUR=10,22;BYSETPOS=-1", "19990101T100000", "20351010"},
        {"FREQ=YEARLY;BYWEEKNO=1,-1;INTERVAL=2;COUNT=12", "20091231T090000", "20150101"},
        // Rules within a day that count their starts and keep only some of
        // their intervals: those before the far day are counted, not given.
        {"FREQ=MINUTELY;INTERVAL=30;BYHOUR=9,10,11,12,13,14,15,16;COUNT=6000", "20200101T090000", "20200901"},
        {"FREQ=HOURLY;INTERVAL=7;BYDAY=MO,WE;BYMINUTE=0,30;COUNT=3000", "20200101T083000", "20220601"},
        {"FREQ=HOURLY;BYHOUR=9,10;BYMINUTE=0,20,40;COUNT=500", "20240301T092000", "20240501"},
        {"FREQ=HOURLY;BYHOUR=3,6;BYMINUTE=5,15,25;INTERVAL=7;BYSETPOS=1,-1;COUNT=300", "20250101T030500", "20251101"},
        {"FREQ=HOURLY;INTERVAL=5;BYMONTHDAY=1,-1;COUNT=400", "20210101T030000", "20240301"},
        {"FREQ=MINUTELY;INTERVAL=45;BYDAY=SA,SU;COUNT=800", "20240103T101500", "20240601"},
        {"FREQ=MINUTELY;INTERVAL=61;BYMINUTE=5,25;COUNT=2000", "20250101T050500", "20250801"},
        {"FREQ=SECONDLY;INTERVAL=37;BYHOUR=12;BYMINUTE=0,1,2;COUNT=5000", "20200101T120000", "20210601"},
        {"FREQ=SECONDLY;INTERVAL=7;BYSECOND=0,7,14,50;COUNT=15000", "20200101T120000", "20200110"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule.toStdString());
        const QString near = QString::fromLatin1(c.near);
        QStringList whole = starts(c.rule, c.first, 20000);
        whole.erase(whole.begin(), std::find_if(whole.begin(), whole.end(), [&](const QString &s) { return s >= near; }));
        QStringList jumped = starts(c.rule, c.first, 20000, c.near);
        jumped.erase(jumped.begin(), std::find_if(jumped.begin(), jumped.end(), [&](const QString &s) { return s >= near; }));
        const bool ends = c.rule.contains("COUNT") || c.rule.contains("UNTIL");
        ASSERT_TRUE(ends || !whole.isEmpty());
        EXPECT_EQ(jumped.mid(0, 50), whole.mid(0, 50));
        if (ends) { // to the last start
            EXPECT_EQ(jumped, whole);
        }
    }
    EXPECT_EQ(starts("FREQ=DAILY;BYMONTH=2;BYMONTHDAY=30", "20260101", 5), QStringList());
    EXPECT_EQ(starts("FREQ=YEARLY;BYMONTH=4;BYMONTHDAY=31", "20260101", 5, QByteArray("20500101")), QStringList());
    // A position beyond every period's set never meets; one that some
    // periods hold is met in those (a fifth Monday, some years' 53rd week).
    EXPECT_EQ(starts("FREQ=MONTHLY;BYDAY=MO;BYSETPOS=6", "20260105", 5), QStringList());
    EXPECT_EQ(starts("FREQ=WEEKLY;BYDAY=MO,TU;BYSETPOS=-3", "20260105", 5), QStringList());
    EXPECT_EQ(starts("FREQ=MONTHLY;BYDAY=MO;BYSETPOS=5", "20260105", 3, QByteArray("20260201")),
              (QStringList{"20260330", "20260629", "20260831", "20261130"}));
    EXPECT_EQ(starts("FREQ=YEARLY;BYWEEKNO=53;BYDAY=MO,TU,WE,TH,FR;BYSETPOS=5", "20150101", 1),
              (QStringList{"20160101", "20210101"}));
}
