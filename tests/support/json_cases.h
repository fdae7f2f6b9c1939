#pragma once
// Small helpers for tests of stored records: the keys a record writes,
// and the path at which a document fails to read.
#include "testing.h"
#include "core/json_impl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <initializer_list>

namespace testing_json {

// The sorted keys of a JSON object text.
inline QStringList keysOf(const QByteArray &json)
{
    QStringList keys = QJsonDocument::fromJson(json).object().keys();
    keys.sort();
    return keys;
}

// `json` with `key` removed (top level), or set to the raw JSON `value`.
inline QByteArray withoutKey(const QByteArray &json, const char *key)
{
    QJsonObject o = QJsonDocument::fromJson(json).object();
    o.remove(QLatin1StringView(key));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

inline QByteArray withKey(const QByteArray &json, const char *key, const QByteArray &value)
{
    QByteArray j = withoutKey(json, key);
    j.chop(1);
    if (j.size() > 1)
        j += ',';
    return j + '"' + key + "\":" + value + '}';
}

// The path of the decoding failure of `json` read as T, or "(no failure)".
template <class T>
QString failurePath(const QByteArray &json)
{
    try {
        (void)json::decode<T>(json);
    } catch (const json::DecodeError &e) {
        return e.path();
    }
    return QStringLiteral("(no failure)");
}

// A bad record and the path at which the document holding it must fail.
struct BadCase {
    QByteArray json;
    const char *path;
};

// Reads each case's JSON, as `wrap` places it in a document, as T.
template <class T, class Wrap>
void expectFailures(std::initializer_list<BadCase> cases, Wrap wrap)
{
    for (const BadCase &c : cases)
        EXPECT_EQ(failurePath<T>(wrap(c.json)), QString::fromLatin1(c.path)) << c.json.constData();
}

// A named bad document and the path at which reading it as T must fail.
struct Failure {
    const char *name;
    QByteArray json;
    const char *path;
};

// Each case must be refused at its path, with a message saying why.
template <class T>
void expectRefused(std::initializer_list<Failure> cases)
{
    for (const Failure &c : cases) {
        try {
            (void)json::decode<T>(c.json);
            ADD_FAILURE() << c.name << " was read";
        } catch (const json::DecodeError &e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path)) << c.name;
            EXPECT_FALSE(e.message().isEmpty()) << c.name;
        }
    }
}

// Places a record second in a list, after a good one.
inline auto secondAfter(const QByteArray &good)
{
    return [good](const QByteArray &bad) -> QByteArray { return "[" + good + "," + bad + "]"; };
}

} // namespace testing_json
