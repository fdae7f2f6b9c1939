#pragma once
// Small helpers for tests of stored records: the keys a record writes,
// and the path at which a document fails to read.
#include "testing.h"
#include "records/json_impl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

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

} // namespace testing_json
