/*
 * Turns tasks into JSON and back and checks that reading is strict, that writing is stable and
 * that overdue goes by calendar days. Most reading tests start from one minimal record and add,
 * replace or remove a single key, so the outcome can be traced to that key. Encoding the result
 * again then shows whether anything was lost or added. The remaining tests cover default values,
 * the overdue rule and the small types and lookups around a task.
 */
#include "json_cases.h"

#include "records/task.h"

using testing_json::keysOf;
using testing_json::withKey;
using testing_json::withoutKey;

namespace {
// Compared byte for byte with the encoder's output, so the key order, the upper-case id and the
// lack of spaces all matter. The two raw strings are joined into one by the compiler.
const QByteArray kMinimal = R"({"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"Orçamento","detail":"",)"
                            R"("owner":"Tu","status":"Por fazer","priority":"Normal","archived":false})";
} // namespace

TEST(TaskRecord, NewTaskHasDefaultsAndSevenKeys)
{
    const WorkTask t(QStringLiteral("Preparar proposta"));
    EXPECT_FALSE(t.id.isNull());
    EXPECT_EQ(t.owner, QStringLiteral("Tu"));
    EXPECT_EQ(t.detail, QString());
    EXPECT_EQ(t.status, WorkStatus::todo);
    EXPECT_EQ(t.priority, WorkPriority::normal);
    EXPECT_FALSE(t.archived);
    // Tests whether the optional fields have a value at all, not what it is. Absent fields are not
    // written, which is why just seven keys follow.
    EXPECT_FALSE(t.checks || t.comments || t.dependencyIDs || t.due || t.blockedReason || t.projectID);

    const QByteArray json = json::encode(t);
    // The expected names are in alphabetical order, which is not the order in which the encoder
    // writes them.
    EXPECT_EQ(keysOf(json), (QStringList{"archived", "detail", "id", "owner", "priority", "status", "title"}));
    EXPECT_TRUE(json.contains(uuidText(t.id).toLatin1()));
    EXPECT_TRUE(json.contains("\"status\":\"Por fazer\""));
}

TEST(TaskRecord, ReadsTheMinimalFormAndDropsNullAndUnknownKeys)
{
    // Null is accepted here because the field is optional; for a required one such as title it is
    // refused, as the table in the next test shows.
    const WorkTask t = json::decode<WorkTask>(withKey(kMinimal, "blockedReason", "null"));
    EXPECT_EQ(t.title, QStringLiteral("Orçamento"));
    EXPECT_FALSE(t.blockedReason.has_value());
    EXPECT_EQ(json::encode(t), QByteArray(kMinimal));

    const WorkTask u = json::decode<WorkTask>(withKey(kMinimal, "addedByANewerVersion", "{\"x\":[1,2]}"));
    // The unknown key is skipped while reading and not kept, so it is lost when the task is
    // written again.
    EXPECT_EQ(json::encode(u), QByteArray(kMinimal));
}

TEST(TaskRecord, StrictReadingRefusesBadValues)
{
    // Each row gives a name, the JSON and the place where reading must fail. Places in lists count
    // from 0: the bad id is second in its list and so reported as dependencyIDs[1]. The place is
    // empty when the document as a whole cannot be read as an object.
    testing_json::expectRefused<WorkTask>({
        {"missing detail", withoutKey(kMinimal, "detail"), "detail"},
        {"missing owner", withoutKey(kMinimal, "owner"), "owner"},
        {"missing archived", withoutKey(kMinimal, "archived"), "archived"},
        {"missing id", withoutKey(kMinimal, "id"), "id"},
        {"missing title", withoutKey(kMinimal, "title"), "title"},
        {"missing status", withoutKey(kMinimal, "status"), "status"},
        {"missing priority", withoutKey(kMinimal, "priority"), "priority"},
        {"null title", withKey(kMinimal, "title", "null"), "title"},
        {"title as number", withKey(kMinimal, "title", "7"), "title"},
        {"archived as text", withKey(kMinimal, "archived", "\"false\""), "archived"},
        {"status without accent", withKey(kMinimal, "status", "\"Concluido\""), "status"},
        {"status lower case", withKey(kMinimal, "status", "\"concluído\""), "status"},
        {"status with blank", withKey(kMinimal, "status", "\" Concluído\""), "status"},
        {"unknown priority", withKey(kMinimal, "priority", "\"Baixa\""), "priority"},
        {"braced id", withKey(kMinimal, "id", "\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\""), "id"},
        {"bad dependency", withKey(kMinimal, "dependencyIDs", "[\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"x\"]"), "dependencyIDs[1]"},
        {"checks not a list", withKey(kMinimal, "checks", "{}"), "checks"},
        {"step without done", withKey(kMinimal, "checks", "[{\"id\":\"0F8FAD5B-D9CB-469F-A165-70867728950E\",\"title\":\"a\"}]"), "checks[0].done"},
        {"due as text", withKey(kMinimal, "due", "\"amanhã\""), "due"},
        {"not an object", "[]", ""},
        {"not JSON", "{\"id\":", ""},
    });
}

TEST(TaskRecord, DecomposedStatusReadsAsReviewAndIsWrittenPrecomposed)
{
    // Here the accents are separate characters: c with U+0327 and a with U+0303 stand for ç and ã.
    // Both spellings must match the same status, while the writer uses the single-character form.
    const WorkTask t = json::decode<WorkTask>(withKey(kMinimal, "status", "\"Para aprovac\\u0327a\\u0303o\""));
    EXPECT_EQ(t.status, WorkStatus::review);
    EXPECT_TRUE(json::encode(t).contains("\"status\":\"Para aprovação\""));
    EXPECT_EQ(WorkStatuses::from(QStringLiteral("Concluído")), WorkStatus::done);
    // Accents may be composed in either way, but upper and lower case must match exactly.
    EXPECT_FALSE(WorkPriorities::from(QStringLiteral("urgente")).has_value());
}

TEST(TaskRecord, AbsentNullAndEmptyListsStayDistinct)
{
    const WorkTask absent = json::decode<WorkTask>(kMinimal);
    const WorkTask null = json::decode<WorkTask>(withKey(kMinimal, "checks", "null"));
    const WorkTask empty = json::decode<WorkTask>(withKey(kMinimal, "checks", "[]"));
    EXPECT_FALSE(absent.checks.has_value());
    EXPECT_FALSE(null.checks.has_value());
    ASSERT_TRUE(empty.checks.has_value());
    EXPECT_TRUE(empty.checks->isEmpty());
    // Null and absent become the same on reading, so neither writes the key. The empty list is a
    // value of its own and is written as [].
    EXPECT_FALSE(json::encode(null).contains("checks"));
    EXPECT_TRUE(json::encode(empty).contains("\"checks\":[]"));
}

TEST(TaskRecord, FullTaskRoundTripsWithFractionalDates)
{
    WorkTask t(QStringLiteral("Relatório \"Q4\" / notas\n\tfim"));
    t.detail = QStringLiteral("Émoji 🚀 e \u0001 controlo");
    t.projectID = newId();
    t.agentID = newId();
    // Set to false and not left out: a present false has to survive the round trip too.
    t.receptionRequested = false;
    t.status = WorkStatus::review;
    t.priority = WorkPriority::urgent;
    t.due = Instant{819806400.123456789};
    t.inboxID = newId();
    t.parentID = newId();
    t.checks = QList<WorkCheck>{WorkCheck(QStringLiteral("Passo 1")), WorkCheck(QStringLiteral("Passo 2"), true)};
    t.dependencyIDs = QList<QUuid>{newId()};
    t.blockedReason = QStringLiteral("À espera do cliente");
    t.comments = QList<WorkComment>{WorkComment(QStringLiteral("Visto"), Instant{1.5})};

    const QByteArray once = json::encode(t);
    // In the JSON the slash is written as \/ and line break and tab as \n and \t; the extra
    // backslashes belong to the C++ string.
    EXPECT_TRUE(once.contains("\\\"Q4\\\" \\/ notas\\n\\tfim"));
    EXPECT_TRUE(once.contains("\\u0001"));
    const WorkTask back = json::decode<WorkTask>(once);
    // An exact comparison of doubles, so the writer must give enough digits to read back the very
    // same value.
    EXPECT_EQ(back.due->seconds, t.due->seconds);
    EXPECT_EQ(back.title, t.title);
    EXPECT_EQ(back.detail, t.detail);
    EXPECT_EQ(back.comments->at(0).date.seconds, 1.5);
    EXPECT_EQ(back.checks->at(1).done, true);
    // Covers the fields not compared one by one above, such as the ids and the dependency list.
    EXPECT_EQ(json::encode(back), once);

    // The indented form reads back to the same value.
    EXPECT_EQ(json::encode(json::decode<WorkTask>(json::encode(t, true))), once);
    // Keys come out in declaration order.
    EXPECT_LT(once.indexOf("\"title\""), once.indexOf("\"comments\""));
}

TEST(TaskRecord, OverdueLooksOnlyAtCalendarDays)
{
    const Instant today9 = Days::local(2026, 3, 29, 9, 0); // DST starts that night
    const Instant today2359 = Days::local(2026, 3, 29, 23, 59);
    const Instant yesterday2359 = Days::local(2026, 3, 28, 23, 59);
    const Instant midnight = Days::local(2026, 3, 29, 0, 0);
    const Instant lastWeek = Days::local(2026, 3, 22, 12, 0);

    // The time of day plays no part. Due on the 28th at 23:59 is overdue one minute later, at
    // midnight, but due on the 29th at 9:00 is not overdue at 23:59 that day. Where clocks go back
    // on 25 October, 00:30 to 23:59 lasts 24 hours and 29 minutes and is still the same day, so
    // counting elapsed hours would go wrong. Done and archived tasks are not overdue however old
    // the date.
    struct Case { const char *name; std::optional<Instant> due; WorkStatus status; bool archived; Instant at; bool overdue; } cases[] = {
        {"no due", std::nullopt, WorkStatus::todo, false, today2359, false},
        {"due today, asked late today", today9, WorkStatus::todo, false, today2359, false},
        {"due yesterday late, asked at midnight", yesterday2359, WorkStatus::todo, false, midnight, true},
        {"last week, done", lastWeek, WorkStatus::done, false, midnight, false},
        {"last week, archived", lastWeek, WorkStatus::todo, true, midnight, false},
        {"last week, in review", lastWeek, WorkStatus::review, false, midnight, true},
        {"autumn change day", Days::local(2026, 10, 25, 23, 30), WorkStatus::progress, false, Days::local(2026, 10, 26, 0, 0), true},
        {"autumn change, same day", Days::local(2026, 10, 25, 0, 30), WorkStatus::progress, false, Days::local(2026, 10, 25, 23, 59), false},
    };
    for (const auto &c : cases) {
        WorkTask t(QStringLiteral("x"));
        t.due = c.due;
        t.status = c.status;
        t.archived = c.archived;
        EXPECT_EQ(t.overdue(c.at), c.overdue) << c.name;
        // The task board asks with the days already taken: the same answer.
        if (c.due) {
            // The due day comes first and the day of asking second. The case without a due date is
            // skipped, as there is no day to pass.
            EXPECT_EQ(t.overdue(Days::localDate(*c.due), Days::localDate(c.at)), c.overdue) << c.name;
        }
    }
}

TEST(TaskRecord, SmallTypesAndPriorityLooks)
{
    const WorkCheck step(QStringLiteral("Rever"));
    EXPECT_FALSE(step.done);
    const WorkComment comment(QStringLiteral("Olá"), Instant{9});
    EXPECT_EQ(comment.date, Instant{9});
    EXPECT_EQ(WorkPriorities::symbol(WorkPriority::urgent), QStringLiteral("exclamationmark"));
    // Red, green and blue as fractions from 0 to 1, compared exactly.
    EXPECT_EQ(WorkPriorities::rgb(WorkPriority::high), (std::array<double, 3>{1.0, 0.72, 0.24}));
    EXPECT_EQ(WorkStatuses::all().size(), 4);
    EXPECT_EQ(WorkPriorities::label(WorkPriority::high), QStringLiteral("Alta"));
}

TEST(TaskRecord, LongNumbersAreReadAsWritten)
{
    // A number of this shape made the parser used before read out of
    // bounds, so it was refused; now it is read, correctly rounded.
    const QByteArray zeros = "0." + QByteArray(300, '0') + "1";
    EXPECT_THROW(json::decode<WorkTask>(zeros), json::DecodeError); // no record at all
    EXPECT_EQ(json::decode<WorkTask>(withKey(kMinimal, "due", zeros.constData())).due, Instant{1e-301});
    // Long digit runs inside strings are text, not numbers.
    const WorkTask t = json::decode<WorkTask>(withKey(kMinimal, "detail", QByteArray('"' + QByteArray(300, '7') + '"').constData()));
    EXPECT_EQ(t.detail.size(), 300);
}
