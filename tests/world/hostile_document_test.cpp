// Damaged or crafted documents, as the stored row at start-up and as a copy
// given to restore: each is refused with its reason, nothing crashes, and
// neither the row nor the backups change.
#include "store_fixtures.h"
#include "testing.h"

#include "core/json_impl.h"
#include "world/campus.h"
#include "world/database.h"
#include "world/store.h"
#include "writes.h"

#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

struct Hostile {
    const char *name;
    QByteArray bytes;
    const char *reason; // a part of the message shown
};

// A good document, then the same spoilt in each way.
QList<Hostile> hostileDocuments()
{
    const QByteArray good = WorldCodec::encode(ProductSeed::world());
    QByteArray latin1 = good;
    const qsizetype room = latin1.indexOf("\"room\":\"") + 8;
    latin1.insert(room, "Sal\xe3o "); // Latin-1 "ã"
    QByteArray overlong = good;
    overlong.insert(room, "\xc0\xaf"); // "/" in two bytes
    QByteArray surrogate = good;
    surrogate.insert(room, "\xed\xa0\x80"); // a UTF-16 half
    QByteArray escapedHalf = good;
    escapedHalf.insert(room, "\\udc00"); // the same, as an escape
    const QByteArray digits = "{\"productVersion\":1" + QByteArray(5000, '0') + "," + good.mid(1);
    return {
        {"150 000 nested lists", "{\"room\":" + QByteArray(150000, '[') + QByteArray(150000, ']') + "}", "encaixados"},
        {"nested objects", QByteArray("{\"a\":").repeated(2000) + "1" + QByteArray(2000, '}'), "encaixados"},
        {"Latin-1 text", latin1, "UTF-8"},
        {"an overlong UTF-8 form", overlong, "UTF-8"},
        {"an encoded surrogate", surrogate, "UTF-8"},
        {"an escaped surrogate", escapedHalf, "UTF-8"},
        {"bytes after a NUL", good + QByteArray("\0{}", 3), "depois do fim"},
        {"a second document", good + good, "depois do fim"},
        {"a malformed value under a key no version wrote", "{\"novo\":{\"a\":[1,,2]}," + good.mid(1), "não é JSON válido"},
        {"a wrong type before a broken tail", "{\"room\":5," + good.mid(1, good.size() / 2), "cortado"},
        {"a truncated document", good.left(good.size() / 2), "não é JSON válido"},
        {"a number of 5 000 digits", digits, "não pode ser lido com exatidão"},
        // Many digits and an exponent near the end of a double's range made
        // the full-precision number reader used before index past its
        // table; the number is read now, and is not whole.
        {"a number at the edge of the range", "{\"productVersion\":20.3133333833777777777777777777778E-333," + good.mid(1),
         "inteiro"},
    };
}

struct HostileTest : ::testing::Test {
    QTemporaryDir dir;
    QString folder() const { return dir.path() + QStringLiteral("/Teravin-Beta"); }
    FixedClock clock{Days::local(2026, 12, 13, 10)};
    Store::Options options() { return Store::Options{folder(), &clock, nullptr}; }
};
} // namespace

TEST_F(HostileTest, AStoredRowIsRefusedAndKept)
{
    for (const Hostile &h : hostileDocuments()) {
        QDir(folder()).removeRecursively();
        QDir().mkpath(folder());
        Database(folder() + QStringLiteral("/world.sqlite")).saveBytes(h.bytes);
        Store store(options());
        ASSERT_TRUE(store.error()) << h.name;
        EXPECT_TRUE(store.error()->contains(QString::fromUtf8(h.reason))) << h.name << ": " << store.error()->toStdString();
        EXPECT_FALSE(committed(store, [](World &w) { w.userName = QStringLiteral("Ana"); })) << h.name;
        restoreAndWait(store, dir.filePath(QStringLiteral("nenhum.json")));
        EXPECT_EQ(storedRow(folder()), h.bytes) << h.name;
        EXPECT_TRUE(backups(folder()).isEmpty()) << h.name;
    }
}

TEST_F(HostileTest, ACopyGivenToRestoreIsRefusedBeforeAnyBackup)
{
    Store store(options());
    ASSERT_FALSE(store.error());
    const QByteArray row = storedRow(folder());
    const QByteArray shown = WorldCodec::encode(store.world());
    const qsizetype backupsBefore = backups(folder()).size();
    const QString copy = dir.filePath(QStringLiteral("copia.json"));

    QList<Hostile> cases = hostileDocuments();
    cases.append({"a copy larger than any the store writes", QByteArray(), "maior do que qualquer cópia"});
    for (const Hostile &h : cases) {
        writeFile(copy, h.bytes);
        if (h.bytes.isEmpty()) {
            // sparse: a size past the limit without writing it
            QFile file(copy);
            ASSERT_TRUE(file.resize(WorldCodec::maxBytes + 1));
        }
        store.clearError();
        restoreAndWait(store, copy);
        ASSERT_TRUE(store.error()) << h.name;
        EXPECT_TRUE(store.error()->contains(QString::fromUtf8(h.reason))) << h.name << ": " << store.error()->toStdString();
        EXPECT_EQ(WorldCodec::encode(store.world()), shown) << h.name;
        EXPECT_EQ(storedRow(folder()), row) << h.name;
        EXPECT_EQ(backups(folder()).size(), backupsBefore) << h.name;
    }
}

TEST(JsonDocument, NestingUpToTheLimitIsRead)
{
    const auto read = [](const QByteArray &text) {
        json::readDocument(text, [](json::Value &v, json::Context &c) { json::skip(v, c); });
    };
    // The limit is on hostile text only: a list nested to it still reads.
    const QByteArray deep = QByteArray(json::maxDepth, '[') + QByteArray(json::maxDepth, ']');
    EXPECT_NO_THROW(read(deep));
    const QByteArray deeper = '[' + deep + ']';
    EXPECT_THROW(read(deeper), json::DecodeError);
    // Brackets inside text are no nesting, and escaped quotes do not end it.
    const QByteArray quoted = "[\"\\\\\\\"" + QByteArray(1000, '[') + "\"]";
    EXPECT_NO_THROW(read(quoted));
}
