#pragma once
// Generic parts of the codec: records, lists, maps and whole documents.
// Included by the .cpp files that define a record's read and write.
#include "core/json.h"
#include <rapidjson/document.h>
#include <type_traits>

namespace json {

template <class T>
void write(Writer &w, const QList<T> &list)
{
    TextCache *cache = list.isEmpty() ? nullptr : w.cache();
    if (cache) {
        if (const QByteArray *text = cache->find(list.constData(), list.size()))
            return w.rawValue(*text);
    }
    const quint64 hits = cache ? cache->hits() : 0;
    const qsizetype copied = w.copiedBytes();
    w.beginArray();
    const qsizetype start = w.size() - 1;
    for (const T &x : list)
        write(w, x);
    w.endArray();
    // A list made mostly of remembered parts or of attachment text is not
    // remembered again whole.
    if (cache && cache->hits() == hits && w.size() - start - (w.copiedBytes() - copied) >= TextCache::minimumBytes)
        cache->keep(list.constData(), list.size(), std::make_shared<const QList<T>>(list), w.textSince(start));
}

template <class T>
void write(Writer &w, const QMap<QString, T> &map)
{
    w.beginObject();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        w.key(it.key());
        write(w, it.value());
    }
    w.endObject();
}

template <class T>
void read(const Value &v, QList<T> &out, Context &c)
{
    if (!v.IsArray())
        c.wrongType("lista");
    QList<T> result;
    result.reserve(v.Size());
    qsizetype i = 0;
    for (const Value &x : v.GetArray()) {
        KeyScope s(c, i++);
        T item;
        read(x, item, c);
        result.append(std::move(item));
    }
    out = std::move(result);
}

template <class T>
void read(const Value &v, QMap<QString, T> &out, Context &c)
{
    if (!v.IsObject())
        c.wrongType("objeto");
    QMap<QString, T> result;
    for (auto it = v.MemberBegin(); it != v.MemberEnd(); ++it) {
        const QString k = QString::fromUtf8(it->name.GetString(), it->name.GetStringLength());
        KeyScope s(c, k);
        T item;
        read(it->value, item, c);
        result.insert(k, std::move(item));
    }
    out = std::move(result);
}

template <class M>
void writeField(Writer &w, const char *name, const M &v)
{
    w.key(name);
    write(w, v);
}

template <class M>
void writeField(Writer &w, const char *name, const std::optional<M> &v)
{
    if (v) {
        w.key(name);
        write(w, *v);
    }
}

[[noreturn]] void missingKey(Context &c);
[[noreturn]] void nullKey(Context &c);

template <class M>
void readField(const Value &obj, const char *name, M &out, Context &c)
{
    KeyScope s(c, name);
    const auto it = obj.FindMember(name);
    if (it == obj.MemberEnd())
        missingKey(c);
    if (it->value.IsNull())
        nullKey(c);
    read(it->value, out, c);
}

template <class M>
void readField(const Value &obj, const char *name, std::optional<M> &out, Context &c)
{
    const auto it = obj.FindMember(name);
    if (it == obj.MemberEnd() || it->value.IsNull()) {
        out.reset();
        return;
    }
    KeyScope s(c, name);
    M item;
    read(it->value, item, c);
    out = std::move(item);
}

// Drives both directions from a record's one field declaration.
template <class R>
void writeRecord(Writer &w, const R &r)
{
    w.beginObject();
    R::fields([&](const char *name, auto member) { writeField(w, name, r.*member); });
    w.endObject();
}

template <class R>
void readRecord(const Value &v, R &r, Context &c)
{
    if (!v.IsObject())
        c.wrongType("objeto");
    R::fields([&](const char *name, auto member) { readField(v, name, r.*member, c); });
}

// Whole documents.
void parse(const QByteArray &bytes, rapidjson::Document &doc); // throws DecodeError

template <class T>
QByteArray encode(const T &value, bool pretty = false)
{
    Writer w(pretty);
    write(w, value);
    return w.take();
}

template <class T>
T decode(const QByteArray &bytes)
{
    rapidjson::Document doc;
    parse(bytes, doc);
    Context c;
    T value;
    read(doc, value, c);
    return value;
}

} // namespace json

