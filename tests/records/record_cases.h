#pragma once
// Helpers for the tables of reading cases: take a valid JSON object, drop
// or replace one key, and check that the strict reader refuses the result
// at the right path.
#include "testing.h"

#include "records/json_impl.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <initializer_list>

namespace cases {

inline QStringList keysOf(const QByteArray &json)
{
    QStringList keys = QJsonDocument::fromJson(json).object().keys();
    keys.sort();
    return keys;
}

inline QByteArray without(const QByteArray &json, const char *key)
{
    QJsonObject o = QJsonDocument::fromJson(json).object();
    o.remove(QLatin1StringView(key));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// The object with `key` set to the raw JSON text `value` (added or replaced).
inline QByteArray with(const QByteArray &json, const char *key, const char *value)
{
    QByteArray j = without(json, key);
    j.chop(1);
    if (!j.endsWith('{'))
        j += ',';
    return j + '"' + key + "\":" + value + '}';
}

struct Failure {
    const char *name;
    QByteArray json;
    const char *path;
};

template <class T>
void expectRefused(std::initializer_list<Failure> list)
{
    for (const Failure &c : list) {
        try {
            json::decode<T>(c.json);
            ADD_FAILURE() << c.name << " was read";
        } catch (const json::DecodeError &e) {
            EXPECT_EQ(e.path(), QString::fromLatin1(c.path)) << c.name;
        }
    }
}

} // namespace cases
