/*
 * Checks what a new WorkTable contains and how tables, columns and rows pass through JSON. Values
 * are encoded, decoded and encoded again, and equal bytes show that nothing was lost or reordered.
 * For the failures, sound JSON is broken at one key, and the decoder must name the path to it.
 */
#include "json_cases.h"

#include "tables/table.h"

#include <QSet>

using namespace testing_json;

TEST(WorkTable, NewTableHasThreeColumnsAndOneEmptyRowWithFreshIds)
{
    const WorkTable a(QStringLiteral("Orçamentos"));
    const WorkTable b(QStringLiteral("Orçamentos"));
    ASSERT_EQ(a.columns.size(), 3);
    EXPECT_EQ(a.columns[0].title, QStringLiteral("Nome"));
    EXPECT_EQ(a.columns[1].kind, ColumnKind::status);
    EXPECT_EQ(a.columns[2].title, QStringLiteral("Valor"));
    EXPECT_EQ(a.columns[2].kind, ColumnKind::money);
    ASSERT_EQ(a.rows.size(), 1);
    EXPECT_TRUE(a.rows[0].values.isEmpty());
    EXPECT_FALSE(a.archived);

    // Each table adds five ids: its own, its row's and those of three columns. Two tables make 10,
    // and any repeated id would shrink the set.
    QSet<QUuid> ids;
    for (const WorkTable *t : {&a, &b}) {
        ids << t->id << t->rows[0].id;
        for (const WorkColumn &c : t->columns)
            ids << c.id;
    }
    EXPECT_EQ(ids.size(), 10);
    EXPECT_FALSE(ids.contains(QUuid()));
}

TEST(WorkTable, ColumnWritesOperandsOnlyWhenSet)
{
    WorkColumn c(QStringLiteral("Total"));
    EXPECT_EQ(c.kind, ColumnKind::text);
    // Operands and operation that are not set leave no key behind, not even a null one.
    EXPECT_EQ(keysOf(json::encode(c)), (QStringList{"id", "kind", "title"}));

    c.kind = ColumnKind::formula;
    c.operation = QStringLiteral("Multiplicar");
    c.left = newId();
    c.right = newId();
    const QByteArray j = json::encode(c);
    // The kind is stored as its Portuguese text, so changing that text would also change the
    // stored format.
    EXPECT_TRUE(j.contains("\"kind\":\"Cálculo\""));
    const WorkColumn back = json::decode<WorkColumn>(j);
    EXPECT_EQ(back.operation, QStringLiteral("Multiplicar"));
    EXPECT_EQ(back.left, c.left);
    EXPECT_EQ(back.right, c.right);
    EXPECT_EQ(json::encode(back), j);

    EXPECT_EQ(ColumnKinds::all().size(), 10);
    // The u is followed by a combining accent. It must be read like the single letter ú, though
    // the word without any accent is refused further down.
    EXPECT_EQ(ColumnKinds::from(QStringLiteral("Nu\u0301mero")), ColumnKind::number);
}

TEST(WorkTable, CellsAreMatchedAsTextAndUnknownKeysSurvive)
{
    WorkTable t(QStringLiteral("T"));
    const QUuid name = t.columns[0].id;
    WorkRow &row = t.rows[0];
    row.setCell(name, QStringLiteral("Ana"));
    // The same id in lower case is a different key, because cell() looks keys up as text. The key
    // below belongs to no column, and both must survive the round trip.
    row.values.insert(uuidText(t.columns[2].id).toLower(), QStringLiteral("12"));
    row.values.insert(QStringLiteral("coluna-antiga"), QStringLiteral("x"));

    const WorkTable back = json::decode<WorkTable>(json::encode(t));
    EXPECT_EQ(back.rows[0].cell(name), QStringLiteral("Ana"));
    EXPECT_EQ(back.rows[0].cell(t.columns[1].id), QString());
    EXPECT_EQ(back.rows[0].cell(t.columns[2].id), QString()); // lower-case key does not reach it
    EXPECT_EQ(back.rows[0].values.value(QStringLiteral("coluna-antiga")), QStringLiteral("x"));
    EXPECT_EQ(json::encode(back), json::encode(t));
}

TEST(WorkTable, MissingRequiredKeysFailAtTheirPath)
{
    WorkTable t(QStringLiteral("T"));
    t.rows[0].setCell(t.columns[0].id, QStringLiteral("a"));
    const QByteArray good = json::encode(t);
    const QByteArray col = json::encode(t.columns[0]);
    const QByteArray row = json::encode(t.rows[0]);
    // The broken column is placed after a sound one, so the path has to carry the right index,
    // columns[1], and not just the first.
    auto withColumn = [&](const QByteArray &c) { return withKey(good, "columns", "[" + col + "," + c + "]"); };
    auto withRow = [&](const QByteArray &r) { return withKey(good, "rows", "[" + r + "]"); };

    EXPECT_EQ(failurePath<WorkTable>(withoutKey(good, "archived")), QStringLiteral("archived"));
    EXPECT_EQ(failurePath<WorkTable>(withColumn(withoutKey(col, "kind"))), QStringLiteral("columns[1].kind"));
    EXPECT_EQ(failurePath<WorkTable>(withColumn(withKey(col, "kind", "\"Numero\""))), QStringLiteral("columns[1].kind"));
    EXPECT_EQ(failurePath<WorkTable>(withRow(withoutKey(row, "values"))), QStringLiteral("rows[0].values"));
    const QString cellPath = QStringLiteral("rows[0].values[\"") + uuidText(t.columns[0].id) + QStringLiteral("\"]");
    // The key is fine but its value is the number 1 where a text is required, so the path goes
    // down to the single cell and quotes its key.
    EXPECT_EQ(failurePath<WorkTable>(withRow(withKey(row, "values", "{\"" + uuidText(t.columns[0].id).toLatin1() + "\":1}"))),
              cellPath);
}
