// The reader takes exactly the JSON grammar, no more and no less, with
// nothing replaced or dropped unread; reads numbers as counts only when they
// are whole and in range; and keeps the record rules (first of duplicate
// keys wins, unknown keys skipped, absent optionals empty).
#include "json_cases.h"
#include "testing.h"

#include "core/json_impl.h"
#include "records/task.h"

#include <cmath>

namespace {
template <class T>
QString readRefusal(const QByteArray &text)
{
    try {
        (void)json::decode<T>(text);
    } catch (const json::DecodeError &e) {
        return e.message();
    }
    return {};
}
} // namespace

TEST(JsonReader, TextsFollowTheGrammar)
{
    struct Good {
        const char *name;
        QByteArray json;
        QStringList values;
    };
    const Good good[] = {
        {"white space everywhere", " \n[ \"a\" ,\t\"b\"\r\n]\n ", {QStringLiteral("a"), QStringLiteral("b")}},
        {"every escape", R"(["\"\\\/\b\f\n\r\t"])", {QStringLiteral("\"\\/\b\f\n\r\t")}},
        {"\\u escapes and a surrogate pair", R"(["\u00e9\u00C7\ud83d\ude00"])", {QString::fromUtf8("éÇ😀")}},
        {"UTF-8 as it stands", "[\"ação 😀\"]", {QString::fromUtf8("ação 😀")}},
        {"a long text past the fast scan", "[\"" + QByteArray(100, 'x') + "\\n" + QByteArray(20, 'y') + "\"]",
         {QString(100, u'x') + u'\n' + QString(20, u'y')}},
        {"an escaped NUL", R"(["a\u0000b"])", {QStringView(u"a\u0000b", 3).toString()}},
        {"an escaped backslash before u", R"(["\\udc00"])", {QStringLiteral("\\udc00")}},
        {"an empty list", "[]", {}},
    };
    for (const Good &g : good) {
        try {
            EXPECT_EQ(json::decode<QList<QString>>(g.json), g.values) << g.name;
        } catch (const json::DecodeError &e) {
            ADD_FAILURE() << g.name << ": " << e.message().toStdString();
        }
    }

    struct Bad {
        const char *name;
        QByteArray json;
    };
    const Bad bad[] = {
        {"nothing", ""},
        {"only white space", " \n"},
        {"a comma before the end", R"(["a",])"},
        {"a comma first", R"([,"a"])"},
        {"no comma", R"(["a" "b"])"},
        {"unterminated list", R"(["a")"},
        {"unterminated text", R"(["a)"},
        {"a raw control character", "[\"a\tb\"]"},
        {"an unknown escape", R"(["\x"])"},
        {"a short \\u", R"(["\u12"])"},
        {"a \\u that is not hex", R"(["\u12G4"])"},
        {"a lone high surrogate", R"(["\ud800"])"},
        {"a high surrogate before a letter", R"(["\ud800x"])"},
        {"a lone low surrogate", R"(["\udc00"])"},
        {"a low surrogate after a letter", R"(["\ud83dx\ude00"])"},
        {"two low surrogates", R"(["\ud83d\ude00\ude00"])"},
        {"text after the document", R"(["a"] x)"},
        {"a second document", R"(["a"]["b"])"},
        {"a NUL after the document", QByteArray("[\"a\"]\0", 6)},
        {"single quotes", "['a']"},
        {"a bad word", "[nul]"},
        {"an object where the list ends", R"(["a"})"},
        {"a word after a top text", R"(""x)"},
        {"a bracket after a top text", R"("a"])"},
        {"a word after a top number", "1 x"},
        {"a second top value", "true false"},
    };
    for (const Bad &b : bad) {
        const QString why = readRefusal<QList<QString>>(b.json);
        EXPECT_TRUE(why.contains(QStringLiteral("não é JSON válido")) || why.contains(QStringLiteral("não é UTF-8")))
            << b.name << ": " << why.toStdString();
        // Said in words: no byte offsets, nothing of the parser's English.
        EXPECT_FALSE(why.contains(QStringLiteral("posição")) || why.contains(QStringLiteral("JSON document"))) << b.name;
    }
}

TEST(JsonReader, NumbersReadAsTheDocumentParserReadsThem)
{
    struct Whole {
        QByteArray json;
        qint64 value;
    };
    const Whole whole[] = {
        {"0", 0}, {"-0", 0}, {"42", 42}, {"-17", -17}, {"1e2", 100}, {"2.0", 2}, {"-5E+0", -5},
        {"9223372036854775807", std::numeric_limits<qint64>::max()},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
    };
    for (const Whole &w : whole) {
        const QList<qint64> read = json::decode<QList<qint64>>(QByteArray("[" + w.json + "]"));
        ASSERT_EQ(read.size(), 1) << w.json.constData();
        EXPECT_EQ(read[0], w.value) << w.json.constData();
    }

    // Doubles are correctly rounded, whole or not.
    const QList<double> doubles = json::decode<QList<double>>("[0.1, 1.5e-3, -2.5E2, 12345678901234567890, 4.9e-300, 3]");
    EXPECT_EQ(doubles, (QList<double>{0.1, 1.5e-3, -250.0, 12345678901234567890.0, 4.9e-300, 3.0}));
    EXPECT_TRUE(std::signbit(json::decode<QList<double>>("[-0.0]")[0]));

    const char *malformed[] = {"01", "1.", ".5", "-", "+1", "1e", "1e+", "0x10", "--1", "1.2.3", "Infinity", "NaN"};
    for (const char *m : malformed) {
        const QString why = readRefusal<QList<double>>(QByteArray(QByteArray("[") + m + "]"));
        EXPECT_TRUE(why.contains(QStringLiteral("não é JSON válido"))) << m << ": " << why.toStdString();
    }
    // Zeros written with a large power of ten, and digits that begin with
    // the largest 64-bit count, are read as written: the parser used before
    // took "0e300" for 1.45e281, so they were refused then.
    EXPECT_EQ(json::decode<QList<double>>("[0e20, 0.000e5, -0e-3, 184467440737095516150, 18446744073709551615.4]"),
              (QList<double>{0.0, 0.0, -0.0, 184467440737095516150.0, 18446744073709551615.4}));
    const QList<double> once = json::decode<QList<double>>(QByteArray(
        "[0e300, 0.000e80, -0e-80, 0.0e-30, 1844674407370955161561, -1844674407370955161.57, 1e-400, 0." + QByteArray(300, '0') + "1]"));
    EXPECT_EQ(once, (QList<double>{0.0, 0.0, -0.0, 0.0, 1844674407370955161561.0, -1844674407370955161.57, 0.0, 1e-301}));
    EXPECT_TRUE(std::signbit(once[2]));
    // Past a double's range a number cannot be read as written.
    for (const QByteArray &huge : {QByteArray("1e400"), QByteArray("-1e309"), QByteArray("1" + QByteArray(400, '0'))})
        EXPECT_TRUE(readRefusal<QList<double>>("[" + huge + "]").contains(QStringLiteral("exatidão"))) << huge.constData();
    // Whole numbers past the integer range, or with a fraction, are no counts.
    EXPECT_TRUE(readRefusal<QList<qint64>>("[9223372036854775808]").contains(QStringLiteral("fora do intervalo")));
    EXPECT_TRUE(readRefusal<QList<qint64>>("[1.5]").contains(QStringLiteral("inteiro")));
    EXPECT_TRUE(readRefusal<QList<int>>("[2147483648]").contains(QStringLiteral("fora do intervalo")));
    // Whether a count is whole is told from its digits, not from a double
    // that rounds 1e-400 to 0 or 2^63 - 1 up to 2^63.
    const Whole exact[] = {
        {"9223372036854775807.0", std::numeric_limits<qint64>::max()},
        {"-92233720368547758.08e2", std::numeric_limits<qint64>::min()},
        {"0.0001e4", 1}, {"-0.0e999", 0}, {"120e-1", 12},
    };
    for (const Whole &w : exact)
        EXPECT_EQ(json::decode<QList<qint64>>(QByteArray("[" + w.json + "]")), QList<qint64>{w.value}) << w.json.constData();
    for (const char *fraction : {"1e-400", "20.3133333833777777777777777777778E-333", "1.0000000000000000000001", "0.5e0"})
        EXPECT_TRUE(readRefusal<QList<qint64>>(QByteArray("[") + fraction + "]").contains(QStringLiteral("inteiro"))) << fraction;
    for (const char *large : {"9223372036854775807.5e1", "-9223372036854775809", "1e19", "1" "0000000000000000000000000000"})
        EXPECT_TRUE(readRefusal<QList<qint64>>(QByteArray("[") + large + "]").contains(QStringLiteral("fora do intervalo"))) << large;
}

TEST(JsonReader, RecordsKeepTheirRulesWhateverTheOrderOfKeys)
{
    const QByteArray id = "\"0F8FAD5B-D9CB-469F-A165-70867728950E\"";
    // Keys out of order, an unknown key holding anything, a duplicate key.
    const WorkCheck c = json::decode<WorkCheck>(QByteArray(R"({"done":true,"extra":{"a":[1,{"b":null}],"c":"\"]}"},"title":"Rever",)"
                                                R"("id":)" + id + R"(,"title":"Outro"})"));
    EXPECT_EQ(c.title, QStringLiteral("Rever")); // the first of duplicate keys
    EXPECT_TRUE(c.done);
    EXPECT_EQ(c.id.toString(QUuid::WithoutBraces).toUpper(), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
    // A key is its text with the escapes undone.
    const WorkCheck escaped = json::decode<WorkCheck>(QByteArray(R"({"id":)" + id + R"(,"\u0074itle":"Rever","do\u006Ee":true})"));
    EXPECT_EQ(escaped.title, QStringLiteral("Rever"));
    EXPECT_TRUE(escaped.done);

    // An absent or null optional is empty, even over a default.
    const WorkTask t = json::decode<WorkTask>(QByteArray(R"({"id":)" + id + R"(,"title":"T","detail":"","owner":"Tu","status":"Por fazer",)"
                                              R"("priority":"Normal","archived":false,"due":null})"));
    EXPECT_FALSE(t.due);
    EXPECT_FALSE(t.checks);

    testing_json::expectRefused<QList<WorkCheck>>({
        {"a required key missing", "[{\"id\":" + id + ",\"done\":true}]", "[0].title"},
        {"a required key null", "[{\"id\":" + id + ",\"title\":null,\"done\":true}]", "[0].title"},
        {"a record that is a list", "[[]]", "[0]"},
        {"a text where a record is", "[{\"id\":" + id + ",\"title\":\"a\",\"done\":true},\"x\"]", "[1]"},
        {"a text that is a number", "[{\"id\":" + id + ",\"title\":7,\"done\":true}]", "[0].title"},
    });
    // A malformed unknown key is still malformed.
    EXPECT_TRUE(readRefusal<WorkCheck>(QByteArray(R"({"extra":[1,,2],"id":)" + id + R"(,"title":"a","done":true})"))
                    .contains(QStringLiteral("não é JSON válido")));
}

TEST(JsonReader, ABrokenTextIsReportedBeforeTheShapeOfWhatItHolds)
{
    // Read in one pass, a document may fail on its shape before the parser
    // has met a fault of the text further on; the text's fault is what is
    // reported, as it would be had the whole text been read first.
    struct Case {
        const char *name;
        QByteArray json;
        const char *reason;
    };
    const Case cases[] = {
        {"a well formed document of the wrong shape", R"([{"id":5,"title":"a","done":true}])", "tipo errado"},
        {"a wrong type, then a bad word", R"([{"id":5,"title":"a","done":tru}])", "não é JSON válido"},
        {"a missing key, then text after the end", R"([{"title":"a"}] x)", "depois do fim"},
        {"a wrong type, then a text cut short", R"([{"id":5,"title":"a","done":true},{"id":"x)", "cortado"},
        {"a wrong type, then a lone half of a pair", R"([{"id":5,"title":"\ud800","done":true}])", "UTF-8"},
        {"a wrong type, then too deep", "[{\"id\":5,\"x\":" + QByteArray(300, '[') + QByteArray(300, ']') + "}]", "encaixados"},
        {"a wrong type, then a number past a double", R"([{"id":5,"x":1e999}])", "exatidão"},
    };
    for (const Case &c : cases) {
        const QString why = readRefusal<QList<WorkCheck>>(c.json);
        EXPECT_TRUE(why.contains(QString::fromUtf8(c.reason))) << c.name << ": " << why.toStdString();
    }
}

TEST(JsonReader, ARefusalSaysWhatAndWhereInAFewWords)
{
    // A path through hundreds of nested values is shown by its first and
    // last steps; a path of twelve steps, deeper than records nest, whole.
    struct Case {
        const char *name;
        QByteArray json;
        const char *message;
    };
    const auto badWordUnder = [](int lists) -> QByteArray {
        return R"({"x":)" + QByteArray(lists, '[') + "tru" + QByteArray(lists, ']') + "}";
    };
    const Case cases[] = {
        {"a top text", R"("a")", "O documento não é um objeto nem uma lista JSON."},
        {"a top text and more", R"("a"])", "O documento não é JSON válido: há mais conteúdo depois do fim do documento."},
        {"a top number past a double", "1e999\n", "O documento contém um número que não pode ser lido com exatidão."},
        {"300 nested lists", QByteArray(300, '[') + QByteArray(300, ']'),
         "O documento tem valores encaixados a mais de 256 níveis (em [0][0][0][0][0][0]…[0][0][0][0])."},
        {"300 nested objects", QByteArray(R"({"a":)").repeated(300) + "1" + QByteArray(300, '}'),
         "O documento tem valores encaixados a mais de 256 níveis (em a.a.a.a.a.a…a.a.a.a)."},
        {"twelve steps", badWordUnder(11),
         "O documento não é JSON válido: um valor está mal escrito (em x[0][0][0][0][0][0][0][0][0][0][0])."},
        {"thirteen steps", badWordUnder(12), "O documento não é JSON válido: um valor está mal escrito (em x[0][0][0][0][0]…[0][0][0][0])."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readRefusal<WorkCheck>(c.json), QString::fromUtf8(c.message)) << c.name;
}

TEST(JsonReader, ALargeListReadTwiceFromTheSameTextIsOneList)
{
    // A world writes the active space's records twice: the second copy
    // shares the first. A list that differs, even in its last byte, or
    // that is cut short, is read on its own.
    QList<WorkCheck> checks;
    for (int i = 0; i < 200; ++i)
        checks.append(WorkCheck(QStringLiteral("Passo %1").arg(i), i % 2 == 0));
    const QByteArray list = json::encode(checks);
    ASSERT_GT(list.size(), 4096);
    QByteArray other = list;
    other.replace(other.lastIndexOf("true"), 4, "false");
    const auto lists = json::decode<QList<QList<WorkCheck>>>(QByteArray("[" + list + "," + list + "," + other + "]"));
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(json::encode(lists[0]), list);
    EXPECT_EQ(json::encode(lists[1]), list);
    EXPECT_EQ(json::encode(lists[2]), other);
    EXPECT_EQ(lists[0].constData(), lists[1].constData());
    EXPECT_NE(lists[0].constData(), lists[2].constData());
    EXPECT_TRUE(readRefusal<QList<QList<WorkCheck>>>(QByteArray("[" + list + "," + list.chopped(1))).contains(QStringLiteral("cortado")));
}

TEST(JsonReader, ShortTextsAlikeAtBothEndsStayApart)
{
    // Repeated short texts are shared; texts of one length that begin and
    // end alike must still come back each as written.
    QStringList texts;
    for (int i = 0; i < 3000; ++i)
        texts.append(QStringLiteral("Preparar proposta %1 para o cliente").arg(i % 1500, 4, 10, QLatin1Char('0')));
    texts.append(QStringLiteral("ação"));
    QByteArray text = json::encode(texts);
    text.insert(text.size() - 1, R"(,"a\u00e7\u00e3o")"); // the same, escaped
    texts.append(QStringLiteral("ação"));
    const QStringList read = json::decode<QStringList>(text);
    ASSERT_EQ(read.size(), texts.size());
    for (qsizetype i = 0; i < texts.size(); ++i)
        ASSERT_EQ(read[i], texts[i]) << i;
}
